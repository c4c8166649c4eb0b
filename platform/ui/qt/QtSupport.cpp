/*
 * Converts between the portable UI layer and Qt: lengths in twips and pixels, packed colour
 * values, font descriptions, mouse-pointer codes, caption texts, pictures, and Qt's mouse and key
 * events. The twip conversions share one twips-per-pixel value, kept in a function-local static
 * and measured from the primary screen on first use; measureScreen also passes the screen sizes on
 * to ui::Screen. Icons and font-family lookups are each cached by name for the life of the
 * program. Key events become a KeyStroke with a key code and, separately, the character the key
 * makes.
 */
#include "platform/ui/qt/QtSupport.h"

#include "platform/ui/App.h"
#include "platform/ui/qt/ScreenPanels.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QKeyEvent>
#include <QKeySequence>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace ui::qt {

// --- Geometry ------------------------------------------------------------------------------------

namespace {
// Holds the measured twips per pixel; 0 means not measured yet, and measureScreen always stores at
// least 1, so the lazy measurement in twipsPerPixel runs only once.
int& tppSlot() {
  static int tpp = 0;
  return tpp;
}
}  // namespace

void measureScreen() {
  // 1440 twips make an inch, so 96 dpi gives 15 and 144 dpi gives 10; a dpi outside 48..960 keeps
  // the default of 15.
  int tpp = 15;
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    double dpi = screen->logicalDotsPerInch();
    if (dpi >= 48 && dpi <= 960) tpp = std::max(1, static_cast<int>(std::lround(1440.0 / dpi)));
  }
  tppSlot() = tpp;
  measureScreens();
}

void measureScreens() {
  // These sizes are used only when Qt reports no primary screen.
  int w = 1920, h = 1080;
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    w = screen->size().width();
    h = screen->size().height();
  }
  ui::Screen::setSize(w, h, twipsPerPixel());
  // The other screens too, where the window system places them, so that a window kept on one of
  // them opens there again; and of each what its panels leave to windows.
  QList<QRect> screens;
  for (const QScreen* each : QGuiApplication::screens()) screens.append(each->geometry());
  // With no screens listed, ui::Screen keeps its earlier list rather than receiving an empty one.
  if (!screens.isEmpty()) ui::Screen::setScreens(screens, usableAreas(QGuiApplication::screens()));
}

int twipsPerPixel() {
  if (tppSlot() == 0) measureScreen();
  return tppSlot();
}

int toPixels(int twips) {
  const int tpp = twipsPerPixel();
  // Rounds to the nearest pixel: 100 twips at 15 per pixel is 6.67, which gives 7.
  return static_cast<int>(std::lround(static_cast<double>(twips) / tpp));
}

int toPixels(float twips) { return static_cast<int>(std::lround(static_cast<double>(twips) / twipsPerPixel())); }

int toTwips(int pixels) {
  // Limited to the range of a length: a window may lie far off where no twip count reaches.
  const int64_t twips = int64_t{pixels} * twipsPerPixel();
  // For example, 200,000,000 pixels at 15 twips each is 3e9, above INT_MAX, so the result is
  // INT_MAX.
  return static_cast<int>(std::clamp<int64_t>(twips, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

float toTwipsF(double pixels) { return static_cast<float>(pixels * twipsPerPixel()); }

// --- Colours ---------------------------------------------------------------------------------------

bool isSystemColor(int32_t color) { return (static_cast<uint32_t>(color) & 0xFF000000u) == 0x80000000u; }

// A value whose top byte is 0x80 picks a palette role by its low byte; unknown indexes fall back
// to Window. Any other value packs red in the low byte, then green, then blue, so 0x00FF0000
// becomes blue 255 and red and green 0.
QColor toQColor(int32_t color, const QPalette& p) {
  const uint32_t c = static_cast<uint32_t>(color);
  if (isSystemColor(color)) {
    switch (c & 0xFFu) {
      case 0x00:
        return p.color(QPalette::Button);  // scroll bars
      case 0x01:
        return p.color(QPalette::Dark);  // desktop
      case 0x02:
        return p.color(QPalette::Highlight);  // active caption
      case 0x03:
        return p.color(QPalette::Mid);  // inactive caption
      case 0x04:
        return p.color(QPalette::Window);  // menu
      case 0x05:
        return p.color(QPalette::Base);  // window background
      case 0x06:
        return p.color(QPalette::Shadow);  // window frame
      case 0x07:
        return p.color(QPalette::WindowText);  // menu text
      case 0x08:
        return p.color(QPalette::Text);  // window text
      case 0x09:
        return p.color(QPalette::HighlightedText);  // caption text
      case 0x0A:
        return p.color(QPalette::Mid);  // active border
      case 0x0B:
        return p.color(QPalette::Mid);  // inactive border
      case 0x0C:
        return p.color(QPalette::Dark);  // application workspace
      case 0x0D:
        return p.color(QPalette::Highlight);
      case 0x0E:
        return p.color(QPalette::HighlightedText);
      case 0x0F:
        return p.color(QPalette::Button);  // button face
      case 0x10:
        return p.color(QPalette::Dark);  // button shadow
      case 0x11:
        return p.color(QPalette::Disabled, QPalette::Text);
      case 0x12:
        return p.color(QPalette::ButtonText);
      case 0x13:
        return p.color(QPalette::Inactive, QPalette::WindowText);
      case 0x14:
        return p.color(QPalette::Light);
      case 0x15:
        return p.color(QPalette::Shadow);
      case 0x16:
        return p.color(QPalette::Midlight);
      case 0x17:
        return p.color(QPalette::ToolTipText);
      case 0x18:
        return p.color(QPalette::ToolTipBase);
      default:
        return p.color(QPalette::Window);
    }
  }
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

QColor toQColor(int32_t color) { return toQColor(color, QApplication::palette()); }

void applyColor(QWidget* widget, QPalette::ColorRole role, int32_t color) {
  if (!widget) return;
  // Compares against the application palette for this widget's class, which the system colours are
  // resolved from.
  const QPalette app = QApplication::palette(widget);
  QColor wanted = toQColor(color, app);
  QPalette p = widget->palette();
  // Nothing changes when the active and inactive colours already match, which avoids a palette
  // change and the repaint it causes.
  if (p.color(QPalette::Active, role) == wanted && p.color(QPalette::Inactive, role) == wanted) return;
  if (isSystemColor(color) && app.color(role) == wanted) {
    // Back to the style's own colours for this role (all groups, the disabled look included).
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
      p.setColor(group, role, app.color(group, role));
  } else {
    p.setColor(QPalette::Active, role, wanted);
    p.setColor(QPalette::Inactive, role, wanted);
    // Only background roles also get the disabled colour; text roles keep the style's dimmed
    // disabled colour.
    if (role == QPalette::Base || role == QPalette::Window || role == QPalette::Button)
      p.setColor(QPalette::Disabled, role, wanted);
  }
  widget->setPalette(p);
}

// --- Fonts -----------------------------------------------------------------------------------------

QFont toQFont(const ui::Font& f) {
  static const QStringList dialogFonts = {QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                                          QStringLiteral("MS Shell Dlg"),  QStringLiteral("MS Shell Dlg 2"),
                                          QStringLiteral("Tahoma"),        QStringLiteral("Segoe UI"),
                                          QStringLiteral("System"),        QStringLiteral("Arial")};
  // The result starts from the application font, so any property not set below comes from it.
  QFont font = QApplication::font();
  const QString name = f.Name.trimmed();
  // An empty name counts as the dialog font, and so does any of the listed names, compared without
  // regard to case.
  bool dialog = name.isEmpty();
  for (const QString& d : dialogFonts)
    if (name.compare(d, Qt::CaseInsensitive) == 0) dialog = true;
  // The windows are laid out in twips for the classic dialog font; a sans-serif face of its width
  // keeps captions inside their controls (the wide default face would cut them off).
  static const bool narrowFace = QFontDatabase::hasFamily(QStringLiteral("Liberation Sans"));
  if (dialog && narrowFace) font.setFamily(QStringLiteral("Liberation Sans"));
  if (!dialog) {
    static const QStringList mono = {QStringLiteral("Courier"),        QStringLiteral("Courier New"),
                                     QStringLiteral("Lucida Console"), QStringLiteral("Fixedsys"),
                                     QStringLiteral("Terminal"),       QStringLiteral("Consolas")};
    bool isMono = false;
    for (const QString& m : mono)
      if (name.compare(m, Qt::CaseInsensitive) == 0) isMono = true;
    if (isMono) {
      // A fixed-pitch name replaces the whole font with the system fixed font; the size and styles
      // set below still apply.
      font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    } else {
      static QHash<QString, bool> known;
      auto it = known.find(name);
      // Each name's lookup in the font database is cached, including a failed one; a family not
      // installed leaves the application font's family.
      if (it == known.end()) it = known.insert(name, QFontDatabase::hasFamily(name));
      if (*it) font.setFamily(name);
    }
  }
  // The classic 8-point dialog font is a little larger on screen than its nominal size.
  double size = f.Size > 0 ? f.Size : 8.25;
  // A size of zero or less falls back to 8.25 points.
  font.setPointSizeF(size);
  font.setBold(f.Bold);
  font.setItalic(f.Italic);
  font.setUnderline(f.Underline);
  return font;
}

// --- Mouse pointers --------------------------------------------------------------------------------

bool toCursor(int mp, QCursor& cursor) {
  Qt::CursorShape shape = Qt::ArrowCursor;
  switch (mp) {
    case vbDefault:
      // Returns false for the default pointer and for any unknown code; applyMousePointer then
      // unsets the cursor so the widget uses its parent's.
      return false;
    case vbArrow:
      shape = Qt::ArrowCursor;
      break;
    case vbCrosshair:
      shape = Qt::CrossCursor;
      break;
    case vbIbeam:
      shape = Qt::IBeamCursor;
      break;
    case 4:
      shape = Qt::ArrowCursor;
      break;  // icon
    case vbSizePointer:
      shape = Qt::SizeAllCursor;
      break;
    case vbSizeNESW:
      shape = Qt::SizeBDiagCursor;
      break;
    case vbSizeNS:
      shape = Qt::SizeVerCursor;
      break;
    case vbSizeNWSE:
      shape = Qt::SizeFDiagCursor;
      break;
    case vbSizeWE:
      shape = Qt::SizeHorCursor;
      break;
    case vbUpArrow:
      shape = Qt::UpArrowCursor;
      break;
    case vbHourglass:
      shape = Qt::WaitCursor;
      break;
    case vbNoDrop:
      shape = Qt::ForbiddenCursor;
      break;
    case vbArrowHourglass:
      shape = Qt::BusyCursor;
      break;
    case vbArrowQuestion:
      shape = Qt::WhatsThisCursor;
      break;
    case vbSizeAll:
      shape = Qt::SizeAllCursor;
      break;
    default:
      return false;
  }
  cursor = QCursor(shape);
  return true;
}

void applyMousePointer(QWidget* widget, int mp) {
  if (!widget) return;
  QCursor c;
  if (toCursor(mp, c))
    widget->setCursor(c);
  else
    widget->unsetCursor();
}

// --- Texts -----------------------------------------------------------------------------------------

QString withoutMnemonics(const QString& caption) {
  // "&&" gives a single "&", "&F" gives "F", and a trailing lone "&" is dropped, so "&File &&
  // Edit&" becomes "File & Edit".
  QString out;
  out.reserve(caption.size());
  for (int i = 0; i < caption.size(); ++i) {
    if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) {
      ++i;
      out += caption[i];
      continue;
    }
    if (caption[i] == QLatin1Char('&')) continue;
    out += caption[i];
  }
  return out;
}

QString menuText(const QString& caption) { return caption; }

QString shortcutText(int keyCode, int shift) {
  const QString portable = ui::keyName(keyCode, shift);
  const QString native =
      QKeySequence::fromString(portable, QKeySequence::PortableText).toString(QKeySequence::NativeText);
  // When Qt cannot read the portable name, the native text is empty and the portable name is shown
  // as it is.
  return native.isEmpty() ? portable : native;
}

QString withLineFeeds(const QString& text) {
  // Texts without a carriage return are returned unchanged, without a copy.
  if (!text.contains(QLatin1Char('\r'))) return text;
  QString t = text;
  // Pairs must be replaced before lone carriage returns; the other order would turn each "\r\n"
  // into two line feeds.
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return t;
}

// --- Pictures and icons ----------------------------------------------------------------------------

QIcon programIcon(const QString& name) {
  static QHash<QString, QIcon> cache;
  // An empty name returns a null icon and is not cached.
  if (name.isEmpty()) return {};
  auto it = cache.find(name);
  if (it != cache.end()) return *it;
  QIcon icon;
  QString path = QStringLiteral(":/icons/%1.png").arg(name);
  // A name found neither as .png nor as @2x.png is cached as a null icon, so the resources are
  // searched only once per name; an icon with only the double-size file holds just that one.
  if (QFile::exists(path)) icon = QIcon(path);
  // The double-size picture serves large image lists and high-resolution screens.
  const QString big = QStringLiteral(":/icons/%1@2x.png").arg(name);
  if (QFile::exists(big)) icon.addFile(big);
  cache.insert(name, icon);
  return icon;
}

void markKeyboardUse(QWidget* inWindow, const ui::KeyStroke& stroke) {
  if (!inWindow) return;
  switch (stroke.keyCode) {
    case ui::vbKeyTab:
    case ui::vbKeyLeft:
    case ui::vbKeyRight:
    case ui::vbKeyUp:
    case ui::vbKeyDown:
      // The attribute is set on the top-level window only once; the repaint lets focus frames that
      // depend on it appear, and later strokes skip both steps.
      if (QWidget* w = inWindow->window(); !w->testAttribute(Qt::WA_KeyboardFocusChange)) {
        w->setAttribute(Qt::WA_KeyboardFocusChange);
        w->update();
      }
      break;
    default:
      break;
  }
}

QPixmap programPixmap(const QString& name, int size) {
  QIcon icon = programIcon(name);
  if (icon.isNull()) return {};
  // The pixmap is square, size by size pixels, and null when no icon is found under that name.
  return icon.pixmap(size, size);
}

QPixmap loadPicture(const QString& picture) {
  if (picture.isEmpty()) return {};
  // A resource path or an existing file is loaded directly; when loading fails, the text is then
  // tried as an icon name.
  if (picture.startsWith(QLatin1String(":/")) || QFileInfo::exists(picture)) {
    QPixmap p(picture);
    if (!p.isNull()) return p;
  }
  QIcon icon = programIcon(picture);
  if (!icon.isNull()) {
    QList<QSize> sizes = icon.availableSizes();
    // Uses the last size the icon lists, or 32 by 32 when it lists none.
    QSize s = sizes.isEmpty() ? QSize(32, 32) : sizes.back();
    return icon.pixmap(s);
  }
  return {};
}

// --- Mouse and keys --------------------------------------------------------------------------------

int toButton(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton:
      return vbLeftButton;
    case Qt::RightButton:
      return vbRightButton;
    case Qt::MiddleButton:
      return vbMiddleButton;
    default:
      // Any other button, such as the extra side buttons, gives 0.
      return 0;
  }
}

int toButtons(Qt::MouseButtons b) {
  int out = 0;
  if (b & Qt::LeftButton) out |= vbLeftButton;
  if (b & Qt::RightButton) out |= vbRightButton;
  if (b & Qt::MiddleButton) out |= vbMiddleButton;
  return out;
}

int toShift(Qt::KeyboardModifiers m) {
  int out = 0;
  if (m & Qt::ShiftModifier) out |= vbShiftMask;
  // Only Shift, Control and Alt are mapped; Meta and the keypad flag leave no bit.
  if (m & Qt::ControlModifier) out |= vbCtrlMask;
  if (m & Qt::AltModifier) out |= vbAltMask;
  return out;
}

ui::KeyStroke toKeyStroke(const QKeyEvent* e) {
  ui::KeyStroke k;
  k.shift = toShift(e->modifiers());
  const int key = e->key();
  const bool keypad = (e->modifiers() & Qt::KeypadModifier) != 0;
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      k.keyCode = vbKeyReturn;
      break;
    case Qt::Key_Escape:
      k.keyCode = vbKeyEscape;
      break;
    case Qt::Key_Tab:
      k.keyCode = vbKeyTab;
      break;
    // Shift+Tab arrives as Backtab; it is reported as Tab with the Shift bit added, even when Qt's
    // modifiers already include it.
    case Qt::Key_Backtab:
      k.keyCode = vbKeyTab;
      k.shift |= vbShiftMask;
      break;
    case Qt::Key_Backspace:
      k.keyCode = vbKeyBack;
      break;
    case Qt::Key_Delete:
      k.keyCode = vbKeyDelete;
      break;
    case Qt::Key_Insert:
      k.keyCode = vbKeyInsert;
      break;
    case Qt::Key_Home:
      k.keyCode = vbKeyHome;
      break;
    case Qt::Key_End:
      k.keyCode = vbKeyEnd;
      break;
    case Qt::Key_PageUp:
      k.keyCode = vbKeyPageUp;
      break;
    case Qt::Key_PageDown:
      k.keyCode = vbKeyPageDown;
      break;
    case Qt::Key_Left:
      k.keyCode = vbKeyLeft;
      break;
    case Qt::Key_Up:
      k.keyCode = vbKeyUp;
      break;
    case Qt::Key_Right:
      k.keyCode = vbKeyRight;
      break;
    case Qt::Key_Down:
      k.keyCode = vbKeyDown;
      break;
    case Qt::Key_Space:
      k.keyCode = vbKeySpace;
      break;
    case Qt::Key_Shift:
      k.keyCode = vbKeyShift;
      break;
    case Qt::Key_Control:
      k.keyCode = vbKeyControl;
      break;
    case Qt::Key_Alt:
      k.keyCode = vbKeyMenu;
      break;
    case Qt::Key_Pause:
      k.keyCode = 19;
      break;
    case Qt::Key_CapsLock:
      k.keyCode = 20;
      break;
    case Qt::Key_NumLock:
      k.keyCode = 144;
      break;
    case Qt::Key_ScrollLock:
      k.keyCode = 145;
      break;
    case Qt::Key_Print:
      k.keyCode = 44;
      break;
    case Qt::Key_Menu:
      k.keyCode = 93;
      break;
    case Qt::Key_Meta:
      k.keyCode = 91;
      break;
    default:
      if (key >= Qt::Key_F1 && key <= Qt::Key_F24) {
        // Function keys keep their order: F5 gives vbKeyF1 + 4.
        k.keyCode = vbKeyF1 + (key - Qt::Key_F1);
      } else if (keypad && key >= Qt::Key_0 && key <= Qt::Key_9) {
        // Keypad digits and operators get their own codes, distinct from the main keyboard's;
        // without the keypad flag they fall through to the printable-character mapping.
        k.keyCode = 96 + (key - Qt::Key_0);
      } else if (keypad && key == Qt::Key_Asterisk) {
        k.keyCode = 106;
      } else if (keypad && key == Qt::Key_Plus) {
        k.keyCode = 107;
      } else if (keypad && key == Qt::Key_Minus) {
        k.keyCode = 109;
      } else if (keypad && (key == Qt::Key_Period || key == Qt::Key_Comma)) {
        k.keyCode = 110;
      } else if (keypad && key == Qt::Key_Slash) {
        k.keyCode = 111;
      } else if (key >= 0x20 && key < 0x7F) {
        // Printable ASCII keys take the key code that strokeForChar gives their character; other
        // keys keep a key code of 0.
        k.keyCode = ui::strokeForChar(QChar(key)).keyCode;
      }
      break;
  }
  // The character the key makes.
  const bool ctrl = (k.shift & vbCtrlMask) != 0;
  const bool alt = (k.shift & vbAltMask) != 0;
  // Only Alt without Ctrl returns here; Ctrl+Alt, which some keyboards use for extra characters,
  // goes on to the character from the event text.
  if (alt && !ctrl) return k;  // Alt+key makes no character
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    // Ctrl+Return makes a line feed and plain Return a carriage return; Ctrl+Backspace makes 127
    // instead of 8.
    k.ascii = ctrl ? 10 : 13;
  } else if (key == Qt::Key_Escape) {
    k.ascii = 27;
  } else if (key == Qt::Key_Backspace) {
    k.ascii = ctrl ? 127 : 8;
  } else if (ctrl && !alt && key >= Qt::Key_A && key <= Qt::Key_Z) {
    // Ctrl with a letter gives its control code, 1 to 26, so Ctrl+C gives 3.
    k.ascii = key - Qt::Key_A + 1;
  } else if (!ctrl || alt) {
    const QString t = e->text();
    // Only a single printable character is taken; Ctrl with a non-letter key makes no character at
    // all.
    if (t.size() == 1 && t[0].unicode() >= 32 && t[0].unicode() != 127) k.ascii = t[0].unicode();
  }
  return k;
}

// True when the stroke carries either a key code or a character, so a key that maps to neither is
// not passed on.
bool isModelKey(const ui::KeyStroke& stroke) { return stroke.keyCode != 0 || stroke.ascii != 0; }

}  // namespace ui::qt
