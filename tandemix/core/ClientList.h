// The server's client list: one row per accepted connection, the control holding the texts.
#pragma once

#include <string>

enum ClientColumn { kColumnAddress = 0, kColumnVolume = 1, kColumnBalance = 2, kColumnStatus = 3 };

class ClientList {
 public:
  virtual ~ClientList() = default;
  virtual int Count() = 0;
  virtual std::string Text(int row, ClientColumn column) = 0;
  // Adds a row at the end.
  virtual void Add(const std::string& address, const std::string& volume,
                   const std::string& balance, const std::string& status) = 0;
  virtual void Delete(int row) = 0;
  virtual void SetText(int row, ClientColumn column, const std::string& text) = 0;
  // The selected row, -1 when none.
  virtual int Selected() = 0;
};
