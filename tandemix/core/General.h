// Tandemix's registry key and the maker's addresses, named once.
#pragma once

inline constexpr const char kRegistryKey[] = "Software\\quenby\\Tandemix";
inline constexpr const char kApplicationTitle[] = "Tandemix";
inline constexpr const char kVersionTitle[] = "Tandemix v2.00";

// The maker's addresses are settings of ours.
inline constexpr const char kHelpPage[] = "http://www.quenby.example/tandemix/help.html";
inline constexpr const char kMakerMail[] = "tandemix@quenby.example";
inline constexpr const char kMakerWeb[] = "http://www.quenby.example/tandemix/";
inline constexpr const char kSubscribeSubject[] = "Velmora Mailing List: SUBSCRIBE";
