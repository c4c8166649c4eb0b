// Key codes of the KeyDown and KeyUp events (the platform's virtual-key codes) and the
// translation of typed characters to key codes.
#pragma once

#include <QChar>
#include <QString>

namespace ui {

constexpr int vbKeyBack = 8;
constexpr int vbKeyTab = 9;
constexpr int vbKeyReturn = 13;
constexpr int vbKeyShift = 16;
constexpr int vbKeyControl = 17;
constexpr int vbKeyMenu = 18;
constexpr int vbKeyEscape = 27;
constexpr int vbKeySpace = 32;
constexpr int vbKeyPageUp = 33;
constexpr int vbKeyPageDown = 34;
constexpr int vbKeyEnd = 35;
constexpr int vbKeyHome = 36;
constexpr int vbKeyLeft = 37;
constexpr int vbKeyUp = 38;
constexpr int vbKeyRight = 39;
constexpr int vbKeyDown = 40;
constexpr int vbKeyInsert = 45;
constexpr int vbKeyDelete = 46;
constexpr int vbKey0 = 48;
constexpr int vbKeyA = 65;
constexpr int vbKeyC = 67;
constexpr int vbKeyV = 86;
constexpr int vbKeyX = 88;
constexpr int vbKeyZ = 90;
constexpr int vbKeyF1 = 112;
constexpr int vbKeyF2 = 113;
constexpr int vbKeyF3 = 114;
constexpr int vbKeyF4 = 115;
constexpr int vbKeyF5 = 116;
constexpr int vbKeyF12 = 123;

// A key stroke: the key code, the shift state (vbShiftMask, vbCtrlMask, vbAltMask) and the
// character it makes (KeyAscii; 0 when none).
struct KeyStroke {
  int keyCode = 0;
  int shift = 0;
  int ascii = 0;
};

// The stroke that types `c` on a US keyboard ('A' is Shift+A, '\r' Enter, '\t' Tab, '\b' Back).
KeyStroke strokeForChar(QChar c);
// Parses a key name as "Enter", "Escape", "Tab", "Back", "Delete", "Space", "Up", "F3",
// "Ctrl+V", "Shift+Tab", "A", "Home", "End", "PageUp"...; ok false for an unknown name.
KeyStroke parseKey(const QString& name, bool* ok = nullptr);
// The name of a key with its shift state, as menus show shortcuts: "Ctrl+A", "F3", "Shift+F2".
QString keyName(int keyCode, int shift);

}  // namespace ui
