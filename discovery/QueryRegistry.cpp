/*
 * Reads how the server selected in the main tree is registered under HKEY_CLASSES_ROOT of its
 * computer and shows it as one tree, built once in Form_Load. fillTree finds the server in
 * ServerList, adds the root, classes-root and ProgID nodes, and passes lists of key names to
 * AddRegKeys, which recurses depth first through RegistryHandler. Node keys are registry paths
 * relative to HKEY_CLASSES_ROOT, so each child is added under the node keyed by its parent path.
 * Status bar panels 1 and 2 act as collapse-all and expand-all buttons.
 */
#include "discovery/QueryRegistry.h"

#include "core/CServers.h"
#include "core/Globals.h"
#include "core/RegistryHandler.h"
#include "core/WindowPlacement.h"
#include "core/WindowsVersion.h"
#include "mainwindow/ItmWrite.h"
#include "platform/registry/Registry.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/system/SystemErrorText.h"
#include "platform/ui/App.h"

#include <algorithm>

ui::FormRef<::QueryRegistry> forms::QueryRegistry{"QueryRegistry"};

using lang::LanguageResources;

namespace {

// Both the text and the key of the classes-root node; the CLSID and AppID branches are added under
// this key.
const QString ClassRoot = QStringLiteral("HKEY_CLASSES_ROOT");

// The smallest outer size.
constexpr int MinWidth = 6750;
constexpr int MinHeight = 4000;

// Tree images.
constexpr int KeyImage = 2;
constexpr int KeySelectedImage = 1;
constexpr int ValueImage = 3;
constexpr int DefaultValueImage = 4;

// The window's placement.
WindowPlacement placement() { return WindowPlacement(u"QueryRegistry"); }

}  // namespace

QueryRegistry::QueryRegistry() : Form(QStringLiteral("QueryRegistry")) {
  setCaption(QStringLiteral("mls_668"));
  Move(1000, 1000, MinWidth, MinHeight);

  // Added in the order of the image constants, so image 1 is the open folder and image 2 the
  // closed one.
  QueryRegistryImageList.addIcons({"folder-open", "folder", "registry-value", "registry-default"});
  QueryTreeView.setImageList(&QueryRegistryImageList);
  QueryTreeView.setStyle(ui::tvwTreelinesPlusMinusPictureText);
  QueryTreeView.setLabelEdit(1);  // manual: the user does not rename nodes
  QueryTreeView.setHideSelection(false);

  // As SizeControls lays them out in a window of the smallest size.
  VersionLabel.Move(25, 0, MinWidth - 1215 - 25 - 100, 255);
  // These widths come from the outer minimum width: 6750 - 1215 - 25 - 100 = 5410. SizeControls
  // later works from the inner width instead.
  WinVerLabel.Move(25, 0, MinWidth - 1215 - 25 - 100, 255);
  OK_Button.setWidth(1215);
  OK_Button.setHeight(375);
  OK_Button.setCaption(QStringLiteral("mls_1500"));
  OK_Button.setDefault(true);
  OK_Button.setCancel(true);

  {
    auto& ps = MyStatusBar.Panels();
    ps.Clear();
    // buttonPanelAt relies on these two being items 1 and 2, ahead of the date and time panels.
    for (ui::PanelRef button : {ps.Add(0, QStringLiteral("CollapseTree"), QStringLiteral("mls_669")),
                                ps.Add(0, QStringLiteral("ExpandTree"), QStringLiteral("mls_670"))}) {
      button->setBevel(ui::sbrRaised);
      button->setAutoSize(ui::sbrContents);
    }
    ps.Add(0, {}, {}, ui::sbrDate)->setAutoSize(ui::sbrContents);
    ps.Add(0, {}, {}, ui::sbrTime)->setAutoSize(ui::sbrContents);
  }
  MyStatusBar.setHeight(315);

  Load = [this] { Form_Load(); };
  Resize = [this] { Form_Resize(); };
  Unload = [this](int& Cancel) { Form_Unload(Cancel); };
  MyStatusBar.MouseDown = [this](int b, int s, float x, float y) { MyStatusBar_MouseDown(b, s, x, y); };
  MyStatusBar.MouseUp = [this](int b, int s, float x, float y) { MyStatusBar_MouseUp(b, s, x, y); };
  OK_Button.Click = [this] { OK_Button_Click(); };
}

void QueryRegistry::Form_Load() {
  languageHandle_ = LanguageResources::Forms().Add(*this, -1);

  placement().restore(*this,
                      {QStringLiteral("1000"), QStringLiteral("1000"), QStringLiteral("6750"), QStringLiteral("4000")});

  const ui::AppObject& app = ui::App();
  VersionLabel.setCaption(QStringLiteral("  %1 - Version: %2.%3 - Build: %4")
                              .arg(app.ProductName)
                              .arg(app.Major)
                              .arg(app.Minor)
                              .arg(app.Revision));
  WinVerLabel.setCaption(QStringLiteral("  ") + LanguageResources::Text(309) + QStringLiteral(" ") +
                         WindowsVersion::GetWindowsVersion());

  fillTree();
}

void QueryRegistry::fillTree() {
  // The selected server's computer and ProgID; none when no server node is selected.
  QString computer, progId;
  // The server is matched by name against the selected node's key; when several records match, the
  // last one's values are kept.
  ui::NodeRef selected = forms::Form1->DadOdeTreeView.SelectedItem();
  if (selected && ServerList) {
    for (const std::shared_ptr<CServer>& server : *ServerList)
      if (server && server->Name == selected->Key()) {
        computer = server->ServerNode;
        progId = server->ProgID;
      }
  }
  if (computer.isEmpty() && progId.isEmpty()) return;

  auto& nodes = QueryTreeView.Nodes();
  reg::HKEY hive = 0;
  // The connection only tests that the computer's classes root can be reached, and it is closed at
  // once; later reads go through RegistryHandler with the computer name. On failure the tree holds
  // only the "MyError" node with the system's error text.
  const reg::LONG result = reg::RegConnectRegistryA(computer, reg::HKEY_CLASSES_ROOT, &hive);
  if (result != reg::ERROR_SUCCESS) {
    nodes.Add({}, ui::tvwLast, QStringLiteral("MyError"), sys::systemErrorText(result), ValueImage, ValueImage);
    return;
  }
  reg::RegCloseKey(hive);

  const std::optional<QStringList> progIdKeys = RegistryHandler::GetRegKeys(reg::HKEY_CLASSES_ROOT, progId, computer);

  // An empty computer name means this computer, shown as language text 1461; the root node's key
  // is its text.
  const QString root = computer.isEmpty() ? LanguageResources::Text(1461) : computer;
  rt::Procedure proc;
  // With resumeNext, a failing Add (for example a key already taken) is skipped and the next step
  // still runs.
  proc.resumeNext();
  proc.run([&] {
    proc.step([&] { nodes.Add({}, ui::tvwLast, root, root, KeyImage, KeySelectedImage); });
    proc.step([&] { nodes.Add(root, ui::tvwChild, ClassRoot, ClassRoot, KeyImage, KeySelectedImage); });
    proc.step([&] { nodes.Add(ClassRoot, ui::tvwChild, progId, progId, KeyImage, KeySelectedImage); });
  });
  AddRegKeys(progIdKeys, progId, computer);

  // The class id is the default value of the ProgID's "CLSID" key; the class key and the
  // application key are named by it. The application key's node comes also when the key is missing.
  for (const QString& branch : {QStringLiteral("CLSID"), QStringLiteral("AppID")}) {
    std::optional<QStringList> data;
    // Each pass reads the ProgID's CLSID subkey again. The pass is skipped unless the list's first
    // entry starts with '{'.
    const std::optional<QStringList> classId =
        RegistryHandler::GetRegValues(reg::HKEY_CLASSES_ROOT, progId + QStringLiteral("\\CLSID"), data, computer);
    if (!classId || classId->isEmpty() || !classId->first().startsWith(u'{')) continue;
    rt::Procedure add;
    add.resumeNext();
    add.run([&] { add.step([&] { nodes.Add(ClassRoot, ui::tvwChild, branch, branch, KeyImage, KeySelectedImage); }); });
    // Each entry becomes a key under branch. With class id "{id}", node "CLSID\{id}" is added and
    // HKEY_CLASSES_ROOT\CLSID\{id} is read; AppID works the same way.
    AddRegKeys(classId, branch, computer);
  }
}

void QueryRegistry::AddRegKeys(const std::optional<QStringList>& KeyNames, const QString& ParentPath,
                               const QString& Computer) {
  if (!KeyNames) return;
  auto& nodes = QueryTreeView.Nodes();
  for (const QString& k : *KeyNames) {
    // P is both the node's key and the path read below HKEY_CLASSES_ROOT: parent "CLSID" and k
    // "{id}" give "CLSID\{id}".
    const QString P = ParentPath + QStringLiteral("\\") + k;
    // A node whose key is taken already (a value and a subkey of one name) is left out.
    rt::Procedure proc;
    proc.resumeNext();
    proc.run([&] {
      proc.step([&] { nodes.Add(ParentPath, ui::tvwChild, P, k, KeyImage, KeySelectedImage); });

      std::optional<QStringList> data;
      const std::optional<QStringList> names = RegistryHandler::GetRegValues(reg::HKEY_CLASSES_ROOT, P, data, Computer);
      if (names && data) {
        for (qsizetype i = 0; i < names->size(); ++i) {
          const QString name = names->at(i);
          // Data is paired with names by position; a name past the end of the data list shows an
          // empty value.
          const QString value = i < data->size() ? data->at(i) : QString();
          // The key's default value: its data arrives in the name list, the mark in the data list.
          if (value.contains(RegistryHandler::DefaultValueMark, Qt::CaseInsensitive))
            proc.step([&] {
              // The default value shows as "<mark> = <data>", and its node key is P, a backslash,
              // then the data.
              nodes.Add(P, ui::tvwChild, P + QStringLiteral("\\") + name, value + QStringLiteral(" = ") + name,
                        DefaultValueImage, DefaultValueImage);
            });
          else
            proc.step([&] {
              nodes.Add(P, ui::tvwChild, P + QStringLiteral("\\") + name, name + QStringLiteral(" = ") + value,
                        ValueImage, ValueImage);
            });
        }
      }
    });
    AddRegKeys(RegistryHandler::GetRegKeys(reg::HKEY_CLASSES_ROOT, P, Computer), P, Computer);
  }
}

void QueryRegistry::SizeControls(int32_t W, int32_t H) {
  QueryTreeView.setLeft(0);
  VersionLabel.setLeft(25);
  WinVerLabel.setLeft(25);
  // With W = 6630 the button's left is 6630 - 1215 - 25 = 5390. Each label is 5290 wide from left
  // 25, so it ends at 5315, 75 before the button.
  OK_Button.setLeft(W - OK_Button.Width() - 25);
  QueryTreeView.setWidth(std::max(0, W));
  VersionLabel.setWidth(std::max(0, OK_Button.Left() - 100));
  WinVerLabel.setWidth(std::max(0, OK_Button.Left() - 100));
  QueryTreeView.setTop(0);
  // The 345 clears the 315-twip status bar with 30 to spare. With H = 3600 and 255-high labels,
  // WinVerLabel sits at 3000, VersionLabel and the button at 2745, and the tree is 2695 high.
  WinVerLabel.setTop(H - WinVerLabel.Height() - 345);
  VersionLabel.setTop(WinVerLabel.Top() - VersionLabel.Height());
  OK_Button.setTop(VersionLabel.Top());
  QueryTreeView.setHeight(std::max(0, VersionLabel.Top() - 50));
  // The status bar keeps to the bottom edge.
  MyStatusBar.Move(0, std::max(0, H - MyStatusBar.Height()), std::max(0, W), MyStatusBar.Height());
}

void QueryRegistry::Form_Resize() {
  if (WindowState() == ui::vbMinimized) return;
  rt::Procedure proc;
  proc.resumeNext();
  proc.run([&] {
    // Outer sizes below 6750 by 4000 are pushed back up before the layout; a size change that
    // fails still lets the layout and Refresh run.
    if (Width() < MinWidth) proc.step([&] { setWidth(MinWidth); });
    if (Height() < MinHeight) proc.step([&] { setHeight(MinHeight); });
    proc.step([&] { SizeControls(ScaleWidth(), ScaleHeight()); });
    proc.step([&] { Refresh(); });
  });
}

int QueryRegistry::buttonPanelAt(float X) const {
  // Only items 1 and 2 are tested, so the date and time panels give 0; on a shared edge panel 1
  // wins.
  for (int index : {1, 2}) {
    const ui::PanelRef panel = MyStatusBar.Panels().Item(index);
    if (X >= panel->Left() && X <= panel->Left() + panel->Width()) return index;
  }
  return 0;
}

// Panel 1 collapses every node, from the last to the first; panel 2 expands every node, from the
// first to the last. The tree is not redrawn while a node changes.
void QueryRegistry::MyStatusBar_MouseDown(int /*Button*/, int /*Shift*/, float X, float /*Y*/) {
  const int pressed = buttonPanelAt(X);
  if (!pressed) return;
  MyStatusBar.Panels().Item(pressed)->setBevel(ui::sbrInset);
  auto& nodes = QueryTreeView.Nodes();
  const bool expand = pressed == 2;
  const int count = nodes.Count();
  for (int n = 0; n < count; ++n) {
    // Items are 1-based: with count 5, expanding visits 1 to 5 and collapsing visits 5 to 1.
    ui::NodeRef node = nodes.Item(expand ? n + 1 : count - n);
    if (node->Expanded() == expand) continue;
    ui::LockWindowUpdate(QueryTreeView.hWnd());
    node->setExpanded(expand);
    ui::LockWindowUpdate(0);
  }
}

void QueryRegistry::MyStatusBar_MouseUp(int /*Button*/, int /*Shift*/, float X, float /*Y*/) {
  // Only the panel under the release point is raised again; releasing elsewhere leaves a pressed
  // panel inset.
  if (const int pressed = buttonPanelAt(X)) MyStatusBar.Panels().Item(pressed)->setBevel(ui::sbrRaised);
}

void QueryRegistry::OK_Button_Click() { unload(); }

// The placement is stored in every window state.
void QueryRegistry::Form_Unload(int& /*Cancel*/) {
  placement().store(*this);
  if (languageHandle_) {
    LanguageResources::Forms().Remove(languageHandle_->Key());
    languageHandle_.reset();
  }
}
