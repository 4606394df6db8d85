#pragma once

namespace corvane {

// Menu command ids of the dialer's frame (menu resource 128).
inline constexpr int ID_APP_EXIT = 32782;       // Options > Exit
inline constexpr int ID_OPTIONS_DEVICE = 32784;  // Options > Device
inline constexpr int ID_OPTIONS_USERINFO = 32778;  // Options > User Info
inline constexpr int ID_OPTIONS_CONNECTION = 32790;  // Options > Connection... (the dialer's own)
inline constexpr int ID_BOOKMARKS_ADD = 32772;   // Bookmarks > Add
inline constexpr int ID_BOOKMARKS_SELECT = 32773;  // Bookmarks > Select
inline constexpr int ID_APP_ABOUT = 57664;       // Help > About
inline constexpr int ID_FILE_NEW = 57600;
inline constexpr int ID_FILE_OPEN = 57601;

// The framework's dialog button ids.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

// The About box's static texts.
inline constexpr int IDC_ABOUT_NAME = 1027;
inline constexpr int IDC_ABOUT_VERSION = 1028;
inline constexpr int IDC_ABOUT_LINE = 1029;
// Beyond the template: on the emulated handheld only, a line saying so.
inline constexpr int IDC_ABOUT_EMULATED = 1030;

// The command bar's close box, by the system close command's number.
inline constexpr int ID_CLOSE_BOX = 0xF060;

}  // namespace corvane
