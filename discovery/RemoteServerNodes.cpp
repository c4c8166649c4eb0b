#include "discovery/RemoteServerNodes.h"

#include "core/Globals.h"
#include "core/NodeTags.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/SharedState.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/ui/TreeView.h"

namespace RemoteServerNodes {

namespace {
constexpr int ComputerImage = 4;
}  // namespace

Added addServerRecord(const QString& entry) {
  if (!ServerList) return Added::NoList;
  CurrentServer = ServerList->Add(entry, entry);
  return CurrentServer ? Added::New : Added::Known;
}

void addServerNodes() {
  if (!CurrentServer) return;
  const QString name = CurrentServer->Name;
  const qsizetype p = name.indexOf(QLatin1Char('\\'), 2);
  if (p < 0) return;
  CurrentServer->ProgID = name.mid(p + 1);
  CurrentServer->ServerNode = name.mid(2, p - 2);
  if (!forms::Form1.isLoaded()) return;

  rt::Procedure proc;
  proc.resumeNext();
  proc.run([&] {
    ui::NodeCollection& nodes = forms::Form1->DadOdeTreeView.Nodes();
    const QString computerKey = QStringLiteral("x") + CurrentServer->ServerNode;
    // A computer with a server in the tree has its node already: that node serves unchanged.
    if (!nodes.find(computerKey)) {
      proc.step([&] {
        LastAddedNode = nodes.Add(RemoteRootNodeText, ui::tvwChild, computerKey,
                                  QStringLiteral(" ") + CurrentServer->ServerNode, ComputerImage, ComputerImage);
        LastAddedNode->setTag(NodeTags::RemoteRoot);
      });
    }
    int32_t image = 0, selectedImage = 0;
    proc.step([&] { ServerList->IsKorvaneServer(image, selectedImage); });
    proc.step([&] {
      LastAddedNode =
          nodes.Add(computerKey, ui::tvwChild, CurrentServer->Name, CurrentServer->ProgID, image, selectedImage);
      LastAddedNode->setTag(NodeTags::Server);
    });
    LastAddedNode.reset();
    proc.step([&] {
      if (const ui::NodeRef selected = forms::Form1->DadOdeTreeView.SelectedItem()) selected->setSorted(true);
    });
  });
}

}  // namespace RemoteServerNodes
