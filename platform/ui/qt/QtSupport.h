// Conversions between the window model and Qt: twips and pixels, the platform's colours, fonts,
// mouse pointers, pictures and icons, mouse buttons and keys.
#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/Keys.h"

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <QString>

#include <cstdint>

class QKeyEvent;
class QWidget;

namespace ui::qt {

// --- Geometry ------------------------------------------------------------------------------------
// Twips per pixel of the screen (1440 twips per inch at the screen's logical resolution), as
// measured at the start: every length of the model is in twips, so it stays for the run.
int twipsPerPixel();
// Measures the screen at the start: twips per pixel, then the screens as measureScreens does.
void measureScreen();
// Tells the model the screens as they are now (Screen width and height, at the twips per pixel of
// the start), and every screen with the area its panels leave to windows (ScreenPanels.h).
void measureScreens();
int toPixels(int twips);
int toPixels(float twips);
int toTwips(int pixels);
float toTwipsF(double pixels);

// --- Colours ---------------------------------------------------------------------------------------
bool isSystemColor(int32_t color);
// The colour the model names: &H00BBGGRR, or a system colour &H800000xx from the palette.
QColor toQColor(int32_t color, const QPalette& palette);
QColor toQColor(int32_t color);
// Sets a palette role to the model's colour; a system colour that equals what the palette has
// anyway leaves the palette alone, so that the style keeps its native look.
void applyColor(QWidget* widget, QPalette::ColorRole role, int32_t color);

// --- Fonts -----------------------------------------------------------------------------------------
// The model's font as a Qt font: the classic dialog fonts become the desktop's sans serif at the
// model's size.
QFont toQFont(const ui::Font& font);

// --- Mouse pointers --------------------------------------------------------------------------------
// The pointer for MousePointer; false for vbDefault (the widget's own pointer).
bool toCursor(int mousePointer, QCursor& cursor);
void applyMousePointer(QWidget* widget, int mousePointer);

// --- Texts -----------------------------------------------------------------------------------------
// A caption without its "&" marks ("&&" stays one "&").
QString withoutMnemonics(const QString& caption);
// A text with the platform's line ends (CR LF, CR) as Qt shows line breaks (LF).
QString withLineFeeds(const QString& text);
// A caption as Qt menus show it (the same "&" convention).
QString menuText(const QString& caption);
// A menu entry's shortcut as the desktop writes it, in the language of Qt's installed texts
// ("Ctrl+O", in German "Strg+O").
QString shortcutText(int keyCode, int shift);

// --- Pictures and icons ----------------------------------------------------------------------------
// The program's icon of that name (resources/icons/<name>.png), or a null icon.
QIcon programIcon(const QString& name);
// The user moves about the window with the keyboard (Tab, the arrow keys): from now on the window
// marks the control with the focus (the focus rectangle of buttons, check boxes and lists), as
// Qt does when it moves the focus by Tab itself. The model moves the focus, so Qt never does.
void markKeyboardUse(QWidget* inWindow, const ui::KeyStroke& stroke);
QPixmap programPixmap(const QString& name, int size);
// A Picture property: ":/icons/x.png", a plain icon name, or a file path.
QPixmap loadPicture(const QString& picture);

// --- Mouse and keys --------------------------------------------------------------------------------
int toButton(Qt::MouseButton button);
int toButtons(Qt::MouseButtons buttons);
int toShift(Qt::KeyboardModifiers modifiers);
// The key event as the platform reports it: the key code (KeyDown), the shift state and the
// character typed (KeyPress; 0 for none; Ctrl+letter gives 1 to 26).
ui::KeyStroke toKeyStroke(const QKeyEvent* event);
// Whether the key is one the window system keeps for itself (modifier keys alone and so on
// still go to the model; this is only for keys with no platform code).
bool isModelKey(const ui::KeyStroke& stroke);

// The private type that marks a drag of the program's own (its data stays in the model).
extern const char* const kDragMimeType;

}  // namespace ui::qt
