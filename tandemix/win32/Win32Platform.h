// The platform pieces the roles and the window reach through small interfaces, on Win32.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "tandemix/core/ClientList.h"
#include "tandemix/core/ShellStarter.h"
#include "tandemix/core/UserPrompts.h"
#include "tandemix/core/WaveOutDevices.h"

// Message boxes and open dialogs owned by the main window.
class Win32Prompts final : public UserPrompts {
 public:
  // The boxes' owner is asked for each time: the window may come and go.
  explicit Win32Prompts(std::function<HWND()> owner) : owner_(std::move(owner)) {}
  void ShowError(const std::string& text) override;
  bool AskErrorYesNo(const std::string& text) override;
  bool AskConfirmation(const std::string& text) override;
  bool Execute(TOpenDialog& dialog) override;
  // An error raised by the program itself, under the application's title.
  void ShowException(const std::string& text);

 private:
  std::function<HWND()> owner_;
};

class Win32Shell final : public ShellStarter {
 public:
  void Open(const std::string& target, int showCommand) override;
};

class Win32WaveOut final : public WaveOutDevices {
 public:
  unsigned Count() override;
  void SetVolume(unsigned device, uint32_t volume) override;
};

// The server's client list shown in a report-style list view.
class ListViewClientList final : public ClientList {
 public:
  void Attach(HWND listView, int imageIndex) {
    listView_ = listView;
    imageIndex_ = imageIndex;
  }
  int Count() override;
  std::string Text(int row, ClientColumn column) override;
  void Add(const std::string& address, const std::string& volume, const std::string& balance,
           const std::string& status) override;
  void Delete(int row) override;
  void SetText(int row, ClientColumn column, const std::string& text) override;
  int Selected() override;

 private:
  HWND listView_ = nullptr;
  int imageIndex_ = 0;
};
