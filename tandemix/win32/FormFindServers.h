// TFindServers: the servers a search found, to choose one to fill in or to connect to.
#pragma once

#include <windows.h>

#include <vector>

#include "common/win32/Dialog.h"
#include "tandemix/core/FoundServers.h"

inline constexpr char kNoServersFound[] = "No Tandemix servers found on this network.";

class TFindServers final : public win32::Dialog {
 public:
  // DoModal's result for a double-clicked row; OK gives IDOK, closing gives IDCANCEL.
  static constexpr INT_PTR kConnect = 100;

  TFindServers(HINSTANCE instance, std::vector<FoundServer> servers);

  // The row chosen with OK or a double-click.
  const FoundServer& Chosen() const { return servers_[chosen_]; }

 private:
  bool OnInit() override;
  void OnOK() override;
  bool OnNotify(const NMHDR& header, LRESULT& result) override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  void AddColumns(HWND list);
  void AddRows(HWND list);
  int SelectedRow() const;
  void CentreOnOwner();

  std::vector<FoundServer> servers_;
  size_t chosen_ = 0;
};
