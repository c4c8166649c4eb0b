// The server tree: built from the server list and the remote servers remembered in the registry,
// its tooltips, Server > Delete server, and the context menu of the add-remote node.
#include "core/CServers.h"
#include "core/Globals.h"
#include "core/NodeTags.h"
#include "core/RegistryHandler.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/SharedState.h"
#include "mainwindow/Windows.h"
#include "platform/lang/LanguageResources.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/ui/Dialogs.h"

namespace {

using lang::LanguageResources;

// The node of a server's computer: key "x" + the computer's name, text a blank and the name.
constexpr int ComputerImage = 4;
// The "x" prefix gives a computer's node a key of its own, apart from any server's key, which is
// its full name starting with "\\"; computer "HOST" gets key "xHOST".
QString computerKey(const QString& computer) { return QStringLiteral("x") + computer; }

}  // namespace

// ---- Building the tree ------------------------------------------------------------------------------

void Form1::GetAllServers() {
  // The tree is hidden while it is rebuilt and shown again at the end; the connect menu's tag and
  // every node are cleared first, so each call builds the tree from nothing.
  rt::Procedure proc("ItmWrite", "Sub GetAllServers");
  proc.run([&] {
    ui::NodeCollection& nodes = DadOdeTreeView.Nodes();
    DadOdeTreeView.setVisible(false);
    mnuServerConnect.setTag(QString());
    nodes.Clear();

    // The server list is made on the first build and reused after that.
    if (!ServerList) ServerList = std::make_shared<CServers>();

    // Every fixed node's key is its own text, so later nodes name their parent by that text
    // (RootNodeText, LocalRootNodeText, RemoteRootNodeText).
    LastAddedNode = nodes.Add({}, ui::tvwNext, RootNodeText, RootNodeText, 8, 8);
    LastAddedNode->setTag(NodeTags::Root);
    LastAddedNode = nodes.Add(RootNodeText, ui::tvwChild, LocalRootNodeText, LocalRootNodeText, 4, 4);
    LastAddedNode->setTag(NodeTags::LocalRoot);

    bool found = false;
    for (const std::shared_ptr<CServer>& server : *ServerList) {
      found = true;
      // CurrentServer is set to each server before the image query, because IsKorvaneServer takes
      // no server of its own.
      CurrentServer = server;
      int32_t image = 0, selectedImage = 0;
      ServerList->IsKorvaneServer(image, selectedImage);
      LastAddedNode = nodes.Add(LocalRootNodeText, ui::tvwChild, server->Name, server->Name, image, selectedImage);
      LastAddedNode->setTag(NodeTags::Server);
    }
    // The flag is only ever set here, never cleared, so a later build that finds local servers
    // leaves it as it was.
    if (!found) NoLocalServers = true;

    LastAddedNode = nodes.Add(RootNodeText, ui::tvwChild, RemoteRootNodeText, RemoteRootNodeText, 3, 3);
    LastAddedNode->setTag(NodeTags::RemoteRoot);

    // The remembered remote servers; from here on every error is passed over.
    proc.resumeNext();
    std::optional<QStringList> names;
    std::optional<QStringList> data;
    proc.step(
        [&] { names = RegistryHandler::GetRegValues(reg::HKEY_CURRENT_USER, RemoteServersKey(), data, QString()); });
    if (names) {
      for (const QString& name : *names) {
        proc.step([&] {
          // A name that the server list will not add shows message texts 50 and 1234 around it,
          // and gets no node.
          CurrentServer = ServerList->Add(name, name);
          if (!CurrentServer) {
            ui::MsgBox(LanguageResources::MessageText(50) + QStringLiteral(" '") + name + QStringLiteral("' ") +
                           LanguageResources::MessageText(1234),
                       ui::vbOKOnly | ui::vbInformation);
            return;
          }
          addRemoteServerNodes();  // a name without a computer stays a record without a node
        });
      }
    }

    proc.step([&] { nodes.Item(RootNodeText)->setSorted(true); });
    proc.step([&] { nodes.Item(LocalRootNodeText)->setSorted(true); });
    proc.step([&] { nodes.Item(RemoteRootNodeText)->setSorted(true); });

    proc.step([&] {
      LastAddedNode = nodes.Add(RemoteRootNodeText, ui::tvwChild, AddRemoteNodeText, AddRemoteNodeText, 11, 11);
      LastAddedNode->setTag(NodeTags::RemoteRootAdd);
    });

    proc.step([&] { DadOdeTreeView.setSelectedItem(nodes.Item(RootNodeText)); });
    proc.step([&] { nodes.Item(RootNodeText)->setExpanded(true); });
    proc.step([&] { nodes.Item(LocalRootNodeText)->setExpanded(true); });
    proc.step([&] { nodes.Item(RemoteRootNodeText)->setExpanded(true); });

    // The member is cleared so that it does not keep pointing at the add-remote node once the
    // build is over.
    LastAddedNode.reset();
    DadOdeTreeView.setVisible(true);
  });
}

// Splits CurrentServer's name into computer and ProgID, and adds the computer's node if it is
// missing and then the server's node under it. With no current server, or no "\" after the
// computer's name, it returns an empty reference and changes nothing.
ui::NodeRef Form1::addRemoteServerNodes() {
  if (!CurrentServer) return {};
  CServer& server = *CurrentServer;
  // "\\" + computer + "\" + ProgID: the computer ends at the first "\" from the third character on.
  const qsizetype p = server.Name.indexOf(QLatin1Char('\\'), 2);
  // Example: for "\\HOST\Prog.Id" p is 6, so ProgID is "Prog.Id" and ServerNode is mid(2, 4),
  // "HOST".
  if (p < 0) return {};
  server.ProgID = server.Name.mid(p + 1);
  server.ServerNode = server.Name.mid(2, p - 2);
  ui::NodeCollection& nodes = DadOdeTreeView.Nodes();
  const QString computer = computerKey(server.ServerNode);
  // A computer with a server in the tree has its node already: that node serves unchanged.
  if (!nodes.find(computer)) {
    LastAddedNode = nodes.Add(RemoteRootNodeText, ui::tvwChild, computer, QStringLiteral(" ") + server.ServerNode,
                              ComputerImage, ComputerImage);
    // The Root-level tag makes the mouse-move tooltip treat a computer node like the fixed root
    // nodes.
    LastAddedNode->setTag(NodeTags::RemoteRoot);
  }
  int32_t image = 0, selectedImage = 0;
  mainwindow::must(ServerList).IsKorvaneServer(image, selectedImage);
  // The server's node has its full name as its key and only the ProgID as its text.
  LastAddedNode = nodes.Add(computer, ui::tvwChild, server.Name, server.ProgID, image, selectedImage);
  LastAddedNode->setTag(NodeTags::Server);
  return LastAddedNode;
}

ui::NodeRef Form1::addGroupNode(const QString& name) {
  // The group is placed just before the connected server's new-group node, and its key is the
  // server's name followed by the group's name.
  const ui::NodeRef node = DadOdeTreeView.Nodes().Add(ConnectedServerName + NewGroupNodeText, ui::tvwPrevious,
                                                      ConnectedServerName + name, name, 20, 21);
  node->setTag(NodeTags::Group);
  return node;
}

void Form1::sortSelectedNode() {
  // With no node selected, nothing is sorted.
  if (const ui::NodeRef selected = DadOdeTreeView.SelectedItem()) selected->setSorted(true);
}

// ---- Mouse ------------------------------------------------------------------------------------------

void Form1::DadOdeTreeView_Collapse(ui::NodeRef Node) { DadOdeTreeView_NodeClick(std::move(Node)); }

void Form1::DadOdeTreeView_MouseDown(int Button, int, float, float) {
  // Only the button is kept, for the tree's later click handlers; the shift state and position are
  // ignored.
  LastTreeMouseButton = static_cast<int16_t>(Button);
}

void Form1::DadOdeTreeView_MouseMove(int Button, int Shift, float x, float y) {
  rt::Procedure proc("ItmWrite", "Sub DadOdeTreeView_MouseMove",
                     rt::argText({{"Button", Button}, {"Shift", Shift}, {"x", x}, {"y", y}}));
  proc.run([&] {
    // The tag is cleared first, so when the pointer is over no node the tip stays empty and any
    // shown tooltip is removed.
    MouseNodeTag.clear();
    QString text;
    if (ui::NodeRef node = DadOdeTreeView.HitTest(x, y)) {
      MouseNodeTag = node->Tag();
      text = node->Text();
    }
    // Language text n, a blank and the node's text in apostrophes.
    auto named = [&](const QString& lead) { return lead + QStringLiteral(" '") + text + QStringLiteral("' "); };

    QString tip;
    if (MouseNodeTag == NodeTags::Root || MouseNodeTag == NodeTags::LocalRoot || MouseNodeTag == NodeTags::RemoteRoot)
      tip = named(LanguageResources::Text(1317));
    else if (MouseNodeTag == NodeTags::RemoteRootAdd)
      tip = LanguageResources::Text(1323);
    else if (MouseNodeTag == NodeTags::Server)
      tip = named(LanguageResources::Text(1324));
    else if (MouseNodeTag == NodeTags::Group)
      tip = named(LanguageResources::Text(1325));
    else if (!MouseNodeTag.isEmpty() && MouseNodeTag == NodeTags::newGroup(NewGroupNodeText))
      tip = LanguageResources::Text(1326);

    // The tooltip is set only when it changes, so repeated moves over the same node leave it
    // untouched.
    if (DadOdeTreeView.ToolTipText() != tip) DadOdeTreeView.setToolTipText(tip);
  });
}

// ---- Server > Delete server ------------------------------------------------------------------------

void Form1::mnuServerDeleteServer_Click() {
  rt::Procedure proc;
  proc.resumeNext();
  proc.run([&] {
    ui::NodeCollection& nodes = DadOdeTreeView.Nodes();
    int position = 0;
    proc.step([&] { position = DadOdeTreeView.SelectedItem()->Index(); });
    MousePointerHourglass();

    QString key;
    // The parent is selected before the node is removed. After the removal, the parent is still
    // the selected node, and it is removed too if it has no children left.
    proc.step([&] { DadOdeTreeView.setSelectedItem(nodes.Item(position)->Parent()); });
    // The key is read while the node still exists; the server list removes the server by this key.
    proc.step([&] { key = nodes.Item(position)->Key(); });
    proc.step([&] { IsRoot(); });

    // The server list and the computer node are changed only when the node's removal succeeded,
    // but the remote servers are written again in either case.
    if (proc.step([&] { nodes.Remove(position); })) {
      proc.step([&] { DadOdeTreeView.Refresh(); });
      proc.step([&] { ServerList->Remove(key); });
      proc.step([&] {
        ui::NodeRef computer = DadOdeTreeView.SelectedItem();
        if (computer && computer->Children() == 0) nodes.Remove(computer);
      });
    }

    proc.step([&] { writeRemoteServers(true); });
    MousePointerDefault();
  });
}

// ---- Context menu of the add-remote node -------------------------------------------------------------

void Form1::mnuServerAddRemoveBrowseforServers_Click() {
  // While the selection marker is -1, the click only records choice 1; otherwise it opens the
  // network browser at once.
  if (mnuServerAddRemoveSelected == -1)
    mnuServerAddRemoveSelected = 1;
  else
    mnuServerAddRemoveCase(1);
}

void Form1::mnuServerAddRemoveAddRemoteServer_Click() {
  if (mnuServerAddRemoveSelected == -1)
    mnuServerAddRemoveSelected = 2;
  else
    mnuServerAddRemoveCase(2);
}

// Choice 1 opens the network browser and choice 2 the add-remote-servers window, each one modal
// with the hourglass shown meanwhile; any other value does nothing.
void Form1::mnuServerAddRemoveCase(int32_t ServerAddRemoveSelected) {
  switch (ServerAddRemoveSelected) {
    case 1:
      MousePointerHourglass();
      mainwindow::showModal(mainwindow::windows::NetBrowser());
      MousePointerDefault();
      break;
    case 2:
      MousePointerHourglass();
      mainwindow::showModal(mainwindow::windows::AddRemoteServers());
      MousePointerDefault();
      break;
    default:
      break;
  }
}
