/*
 * Translates between typed characters, textual key names and KeyStroke values on a US layout.
 * strokeForChar covers single characters. parseKey builds a stroke from a name with optional
 * Shift, Ctrl and Alt prefixes, finding the key through kNamed, function keys or strokeForChar.
 * keyName turns a code and shift state back into display text.
 */
#include "platform/ui/Keys.h"

#include "platform/ui/Control.h"

#include <QStringList>

namespace ui {

namespace {
struct Punct {
  char plain;
  char shifted;
  int code;
};
// US keyboard layout: the key that makes a punctuation character, plain or shifted.
constexpr Punct kPunct[] = {
    {'1', '!', 49},   {'2', '@', 50},  {'3', '#', 51},   {'4', '$', 52},  {'5', '%', 53},  {'6', '^', 54},
    {'7', '&', 55},   {'8', '*', 56},  {'9', '(', 57},   {'0', ')', 48},  {';', ':', 186}, {'=', '+', 187},
    {',', '<', 188},  {'-', '_', 189}, {'.', '>', 190},  {'/', '?', 191}, {'`', '~', 192}, {'[', '{', 219},
    {'\\', '|', 220}, {']', '}', 221}, {'\'', '"', 222},
};

struct Named {
  const char* name;
  int code;
};
// Several names share a code; keyName takes the first listed, so vbKeyReturn shows as Enter and
// vbKeyEscape as Escape.
constexpr Named kNamed[] = {
    {"Enter", vbKeyReturn}, {"Return", vbKeyReturn}, {"Escape", vbKeyEscape},     {"Esc", vbKeyEscape},
    {"Tab", vbKeyTab},      {"Back", vbKeyBack},     {"Backspace", vbKeyBack},    {"Delete", vbKeyDelete},
    {"Del", vbKeyDelete},   {"Insert", vbKeyInsert}, {"Space", vbKeySpace},       {"Left", vbKeyLeft},
    {"Right", vbKeyRight},  {"Up", vbKeyUp},         {"Down", vbKeyDown},         {"Home", vbKeyHome},
    {"End", vbKeyEnd},      {"PageUp", vbKeyPageUp}, {"PageDown", vbKeyPageDown},
};
}  // namespace

KeyStroke strokeForChar(QChar c) {
  const ushort u = c.unicode();
  if (u == '\r' || u == '\n') return {vbKeyReturn, 0, 13};
  if (u == '\t') return {vbKeyTab, 0, 0};
  if (u == '\b') return {vbKeyBack, 0, 8};
  if (u == ' ') return {vbKeySpace, 0, 32};
  // Letter keys use the upper-case code: 'a' gives key 'A', no shift, ascii 'a'; 'A' gives the
  // same key with Shift and ascii 'A'.
  if (u >= 'a' && u <= 'z') return {static_cast<int>(u - 'a' + 'A'), 0, u};
  if (u >= 'A' && u <= 'Z') return {static_cast<int>(u), vbShiftMask, u};
  for (const Punct& p : kPunct) {
    if (u == static_cast<ushort>(p.plain)) return {p.code, 0, u};
    if (u == static_cast<ushort>(p.shifted)) return {p.code, vbShiftMask, u};
  }
  // Characters beyond the keyboard (accented letters, other scripts) come without a key code.
  return {0, 0, u};
}

KeyStroke parseKey(const QString& name, bool* ok) {
  if (ok) *ok = false;
  // Skipping empty parts drops the '+' of a name like Ctrl++, so a trailing "++" puts "+" back as
  // the key; a lone "+" leaves no parts and fails.
  QStringList parts = name.trimmed().split(QLatin1Char('+'), Qt::SkipEmptyParts);
  if (name.trimmed().endsWith(QLatin1String("++"))) parts.push_back(QStringLiteral("+"));
  if (parts.isEmpty()) return {};
  int shift = 0;
  // Every part but the last must be a modifier; any other word makes the whole name fail.
  for (int i = 0; i + 1 < parts.size(); ++i) {
    const QString m = parts[i].trimmed();
    if (m.compare(QLatin1String("Shift"), Qt::CaseInsensitive) == 0)
      shift |= vbShiftMask;
    else if (m.compare(QLatin1String("Ctrl"), Qt::CaseInsensitive) == 0 ||
             m.compare(QLatin1String("Control"), Qt::CaseInsensitive) == 0)
      shift |= vbCtrlMask;
    else if (m.compare(QLatin1String("Alt"), Qt::CaseInsensitive) == 0)
      shift |= vbAltMask;
    else
      return {};
  }
  const QString key = parts.back().trimmed();
  KeyStroke k;
  bool found = false;
  for (const Named& n : kNamed) {
    if (key.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0) {
      k.keyCode = n.code;
      found = true;
      if (n.code == vbKeyReturn) k.ascii = 13;
      if (n.code == vbKeyEscape) k.ascii = 27;
      if (n.code == vbKeyBack) k.ascii = 8;
      if (n.code == vbKeySpace) k.ascii = 32;
      break;
    }
  }
  // F1 to F16 only; F17 or F0 fall through and fail, because a key of two or more characters is
  // never tried as a single character.
  if (!found && key.size() >= 2 && (key[0] == QLatin1Char('F') || key[0] == QLatin1Char('f'))) {
    bool num = false;
    int f = key.mid(1).toInt(&num);
    if (num && f >= 1 && f <= 16) {
      k.keyCode = vbKeyF1 + f - 1;
      found = true;
    }
  }
  if (!found && key.size() == 1) {
    KeyStroke c = strokeForChar(key[0]);
    k.keyCode = c.keyCode;
    k.ascii = c.ascii;
    // "A" names the key: without Shift it types "a".
    if (key[0].isLetter() && key[0].isUpper()) k.ascii = key[0].toLower().unicode();
    // Letters take no Shift from strokeForChar, but punctuation does: "?" parses as Shift with the
    // key of '/'.
    shift |= (key[0].isLetter() ? 0 : c.shift);
    // A character off the keyboard gives key code 0 and so fails.
    found = k.keyCode != 0;
  }
  if (!found) return {};
  k.shift = shift;
  // Modifiers rewrite the character: Shift+A gives ascii 'A', Ctrl+V gives 'V' - 'A' + 1 = 22,
  // Ctrl+Enter gives 10, other Ctrl keys and any Alt key give 0.
  if (shift & vbShiftMask && k.keyCode >= 'A' && k.keyCode <= 'Z') k.ascii = k.keyCode;
  if (shift & vbCtrlMask)
    k.ascii = (k.keyCode >= 'A' && k.keyCode <= 'Z') ? k.keyCode - 'A' + 1 : (k.keyCode == vbKeyReturn ? 10 : 0);
  if (shift & vbAltMask) k.ascii = 0;
  if (ok) *ok = true;
  return k;
}

QString keyName(int keyCode, int shift) {
  QString key;
  for (const Named& n : kNamed)
    if (n.code == keyCode) {
      key = QLatin1String(n.name);
      break;
    }
  // Codes not in kNamed become F1 to F16, a letter or digit, or else the decimal code.
  if (key.isEmpty()) {
    if (keyCode >= vbKeyF1 && keyCode <= vbKeyF1 + 15)
      key = QStringLiteral("F%1").arg(keyCode - vbKeyF1 + 1);
    else if ((keyCode >= 'A' && keyCode <= 'Z') || (keyCode >= '0' && keyCode <= '9'))
      key = QChar(keyCode);
    else
      key = QString::number(keyCode);
  }
  QString out;
  // Prefixes always come in the order Ctrl, Shift, Alt, e.g. keyName(vbKeyF1 + 1, vbShiftMask) is
  // "Shift+F2".
  if (shift & vbCtrlMask) out += QStringLiteral("Ctrl+");
  if (shift & vbShiftMask) out += QStringLiteral("Shift+");
  if (shift & vbAltMask) out += QStringLiteral("Alt+");
  return out + key;
}

}  // namespace ui
