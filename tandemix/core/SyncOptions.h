// The check marks of the Network and Options menus that the roles read and set.
#pragma once

struct SyncOptions {
  bool Server = false;        // miServer: this copy has the server role
  bool SyncPrompt = true;     // miSyncPrompt: ask before confirming a synchronisation
  bool SuggestMusic = false;  // miSuggestMusic: let the user pick a local copy of the music
};
