// The commands that show what a server is: Server > Properties (the server status window),
// Help > OPC server info (the server information window, filled here) and the hidden
// Help > Query registry behind F2 (the registry view of the selected server's class registration).
#include "core/Global.h"
#include "core/Globals.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/ServerInfoServices.h"
#include "mainwindow/Windows.h"
#include "platform/lang/LanguageResources.h"
#include "platform/opc/Automation.h"
#include "platform/runtime/ErrorHandling.h"

void Form1::mnuServerProperties_Click() {
  MousePointerHourglass();
  mainwindow::showModal(mainwindow::windows::ServerProperties());
  MousePointerDefault();
}

void Form1::mnuHelpOPCServerInfo_Click() {
  rt::Procedure proc("ItmWrite", "Sub mnuHelpOPCServerInfo_Click");
  proc.run([&] {
    MousePointerHourglass();
    mainwindow::ServerInfoServices* window = &mainwindow::serverInfo();
    if (!MyOpcServer) {
      proc.step([&] { window->infoText().setText(lang::LanguageResources::Text(304)); });
      proc.step([&] { window->infoLabel(1).setCaption(QString()); });
      proc.step([&] { window->infoLabel(2).setCaption(QString()); });
    } else {
      // The picture of the connected server, whatever server record is in hand.
      proc.step([&] {
        window->korvanePicture().setVisible(ConnectedKorvaneServer);
        window->otherPicture().setVisible(!ConnectedKorvaneServer);
      });
      proc.step([&] { window->infoText().setText(MyOpcServer->VendorInfo()); });
      proc.step([&] {
        window->infoLabel(1).setCaption(QStringLiteral("%1.%2.%3")
                                            .arg(MyOpcServer->MajorVersion())
                                            .arg(MyOpcServer->MinorVersion())
                                            .arg(MyOpcServer->BuildNumber()));
      });
      proc.step([&] { window->infoLabel(2).setCaption(Global::FormatTimeStamp(MyOpcServer->StartTime())); });
    }
    proc.step([&] { mainwindow::showModal(mainwindow::windows::MyOPCServerForm()); });
  });
  MousePointerDefault();
}

void Form1::mnuHelpQueryRegistry_Click() {
  MousePointerHourglass();
  mainwindow::showModal(mainwindow::windows::QueryRegistry());
  MousePointerDefault();
}
