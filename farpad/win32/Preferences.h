// CProperty, the preferences sheet, with its pages CPage1 ("Network") and CPage2 ("Mouse").
// What is on the pages stays apart from the settings until the mini-player takes it over.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "farpad/core/PreferencesChoice.h"
#include "farpad/win32/DataExchange.h"
#include "common/win32/PropertySheet.h"

namespace farpad {

// Both pages: any command or notification from a control enables Apply; the members move
// to the controls when the page opens and back when it is left.
class CPreferencesPage : public win32::PropertyPage {
 public:
  using PropertyPage::PropertyPage;

 protected:
  virtual void DoDataExchange(DataExchange& exchange) = 0;
  bool OnInit() override;
  bool OnKillActive() override;
  bool OnCommand(int id, int code, HWND control) override;
  bool OnNotify(const NMHDR& header, LRESULT& result) override;
};

class CPage1 : public CPreferencesPage {
 public:
  explicit CPage1(HINSTANCE instance);
  std::string host;
  int32_t port = 0;
  // The mini-player window, which takes the values of both pages over on OK and Apply.
  void SetApplyTarget(HWND window) { applyTarget_ = window; }

 protected:
  void DoDataExchange(DataExchange& exchange) override;
  bool OnApply() override;

 private:
  HWND applyTarget_ = nullptr;
};

class CPage2 : public CPreferencesPage {
 public:
  explicit CPage2(HINSTANCE instance);
  int32_t wheelMode = -1;  // the checked radio button, -1 for none

 protected:
  void DoDataExchange(DataExchange& exchange) override;
};

class CProperty : public win32::PropertySheetDialog {
 public:
  explicit CProperty(HINSTANCE instance);
  CPage1 page1;
  CPage2 page2;

  // Runs the sheet modally over the mini-player, which OK and Apply report to.
  INT_PTR DoModal(HWND miniPlayer);
  // What the pages hold now.
  PreferencesChoice Choice() const { return {page1.host, page1.port, page2.wheelMode}; }

 protected:
  void OnInit() override;
};

}  // namespace farpad
