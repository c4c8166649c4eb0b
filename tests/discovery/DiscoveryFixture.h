// The fixture of the server-discovery tests: a small network (two providers; the own domain PLANT
// with computers that answer, need a logon, take only one account, refuse every logon or are
// switched off), the program started as the executable starts it, and the two windows opened as
// the user opens them from the main tree.
#pragma once

#include "core/Globals.h"
#include "core/frmLogin.h"
#include "discovery/AddRemoteServers.h"
#include "discovery/NetBrowser.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/SharedState.h"
#include "platform/lang/LanguageResources.h"
#include "platform/net/Network.h"
#include "platform/opc/World.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Headless.h"
#include "program/Program.h"
#include "tests/support/ProgramFixture.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QStringList>

#include <functional>
#include <vector>

namespace discoverytest {

// The one account that computer LOCKED takes.
inline const QString LockedUser = QStringLiteral("PLANT\\operator");
inline const QString LockedPassword = QStringLiteral("s3cret");

inline QByteArray networkWorld(const QString& extraDomains = {}) {
  const QString hash = QString::fromLatin1(
      QCryptographicHash::hash((QStringLiteral("salt") + LockedPassword).toUtf8(), QCryptographicHash::Sha256).toHex());
  return QStringLiteral(R"({
  "local": {"servers": [{"progId": "Velmora.OPC.Sim.1", "da": 2}]},
  "network": {"ownDomain": "PLANT", "lanRoot": "/srv/lan", "providers": [
    {"name": "Vindle Network", "domains": [
      {"name": "PLANT", "computers": [
        {"name": "PLANT1", "servers": [
          {"progId": "Demo.Server.1", "vendor": "Demo Vendor", "version": "2.5.7"},
          {"progId": "Known.Server.1"},
          {"progId": "Velmora.OPC.Line.1"}]},
        {"name": "EMPTY1"},
        {"name": "OPENER", "requiresConnection": true, "servers": [{"progId": "Opener.Server.1"}]},
        {"name": "LOCKED", "requiresConnection": true, "logon": "credentials",
         "account": {"name": "operator", "salt": "salt", "sha256": "%1"},
         "servers": [{"progId": "Locked.Server.1"}]},
        {"name": "REFUSER", "requiresConnection": true, "logon": "refuse", "servers": [{"progId": "R.1"}]},
        {"name": "OFF", "reachable": false}]},
      {"name": "OFFICE", "computers": [{"name": "OFFICE1"}]},
      {"name": " HIDDEN", "computers": [{"name": "SECRET1"}]}%2]},
    {"name": "Second Network", "domains": [{"name": "LAB"}]}]}
})")
      .arg(hash, extraDomains)
      .toUtf8();
}

class DiscoveryTest : public programtest::ProgramTest {
 protected:
  void start(const QByteArray& world = networkWorld()) {
    installWorld(world);
    Program::Start(QString());
    loop->drain();
  }

  static QString text(int n) { return lang::LanguageResources::Text(n); }
  static QString message(int n) { return lang::LanguageResources::MessageText(n); }

  // Opens the network browser from the add-remote node's menu; `steps` run while it is shown,
  // and Cancel closes it afterwards when the steps left it open. `whileOpening` scripts what the
  // window shows while it opens (its first activation builds the tree).
  void browse(const std::function<void(NetBrowser&)>& steps, const std::function<void()>& whileOpening = {}) {
    headless()
        .expectPopupMenu(QStringLiteral("mnuServerAddRemove"))
        .choose(QStringLiteral("mnuServerAddRemoveBrowseforServers"));
    if (whileOpening) whileOpening();
    headless().expectForm(QStringLiteral("NetBrowser")).act([&](ui::Form& f) {
      auto& browser = dynamic_cast<NetBrowser&>(f);
      steps(browser);
      if (browser.Visible()) driver.click(QStringLiteral("NetBrowser.cmdButtons(1)"));
    });
    driver.item(QStringLiteral("Form1.DadOdeTreeView"), QStringLiteral("rclick"), text(1811));
  }

  // Opens the remote-server dialog by a double-click on the add-remote node.
  void addRemote(const std::function<void(AddRemoteServers&)>& steps) {
    headless().expectForm(QStringLiteral("AddRemoteServers")).act([&](ui::Form& f) {
      auto& dialog = dynamic_cast<AddRemoteServers&>(f);
      steps(dialog);
      if (dialog.Visible()) driver.click(QStringLiteral("AddRemoteServers.Cancel"));
    });
    dblClickNode(text(1811));
  }

  // The network browser's tree node of a computer ("\\NAME"), or nothing.
  static ui::NodeRef computerNode(NetBrowser& b, const QString& name) {
    const QString wanted = QStringLiteral("\\\\") + name;
    for (int i = 1; i <= b.NetBrowserTreeView.Nodes().Count(); ++i) {
      ui::NodeRef n = b.NetBrowserTreeView.Nodes().Item(i);
      if (n->Text() == wanted) return n;
    }
    return nullptr;
  }
  static ui::NodeRef childByText(const ui::NodeRef& parent, const QString& childText) {
    for (ui::NodeRef c = parent ? parent->Child() : nullptr; c; c = c->Next())
      if (c->Text() == childText) return c;
    return nullptr;
  }
  static QStringList childTexts(const ui::NodeRef& parent) {
    QStringList texts;
    for (ui::NodeRef c = parent ? parent->Child() : nullptr; c; c = c->Next()) texts << c->Text();
    return texts;
  }
  static QStringList rows(NetBrowser& b) {
    QStringList texts;
    for (const ui::ListItemRef& r : b.ServerListView.items()) texts << r->Text();
    return texts;
  }
  static QStringList picks(NetBrowser& b) {
    QStringList texts;
    for (int i = 0; i < b.OPCListBox.ListCount(); ++i) texts << b.OPCListBox.List(i);
    return texts;
  }
  void expandBrowserNode(const ui::NodeRef& node) {
    driver.item(QStringLiteral("NetBrowser.NetBrowserTreeView"), QStringLiteral("expand"), node->Key());
  }
  // A click on a node of the network browser's tree; the closed nodes above it are opened first,
  // as the user does by their plus buttons.
  void clickBrowserNode(const ui::NodeRef& node) {
    std::vector<ui::NodeRef> closed;
    for (ui::NodeRef p = node->Parent(); p; p = p->Parent())
      if (!p->Expanded()) closed.insert(closed.begin(), p);
    for (const ui::NodeRef& p : closed) expandBrowserNode(p);
    driver.item(QStringLiteral("NetBrowser.NetBrowserTreeView"), QStringLiteral("click"), node->Key());
  }
};

}  // namespace discoverytest
