// The tests' and benchmarks' one way into the main window's private procedures, event handlers and
// connected objects (Form1 names this class its friend). Every member calls or returns exactly one
// thing of the window; none adds behaviour of its own.
#pragma once

#include "mainwindow/ItmWrite.h"
#include "platform/opc/Automation.h"

#include <memory>

class Form1Probe {
 public:
  // ---- Command states ----
  enum Proc {
    SetAllToFalse,
    IsRoot,
    IsServerToConnect,
    IsConnectedServer,
    IsNotConnectedServer,
    IsNewGroup,
    IsActivatedGroup,
    IsDeactivatedGroup
  };
  static void call(Form1& f, Proc p) {
    switch (p) {
      case SetAllToFalse:
        return f.SetAllToFalse();
      case IsRoot:
        return f.IsRoot();
      case IsServerToConnect:
        return f.IsServerToConnect();
      case IsConnectedServer:
        return f.IsConnectedServer();
      case IsNotConnectedServer:
        return f.IsNotConnectedServer();
      case IsNewGroup:
        return f.IsNewGroup();
      case IsActivatedGroup:
        return f.IsActivatedGroup();
      case IsDeactivatedGroup:
        return f.IsDeactivatedGroup();
    }
  }
  static void removeItems(Form1& f) { f.DadOdeGridRemoveItems(); }

  // ---- The connection and the current group's events ----
  static void connect(Form1& f, const std::shared_ptr<opc::OPCServer>& server) {
    f.MyOpcServer = server;
    f.MyOPCGroups = server->OPCGroups();
  }
  static std::shared_ptr<opc::OPCGroup> eventGroup(Form1& f) { return f.MyOPCGroup; }
  static void dataChange(Form1& f, const opc::Array<int32_t>& handles, const opc::Array<rt::Variant>& values,
                         const opc::Array<int32_t>& qualities, const opc::Array<double>& stamps) {
    f.MyOPCGroup_DataChange(0, handles.size(), handles, values, qualities, stamps);
  }
  static void readComplete(Form1& f, int32_t transactionId, const opc::Array<int32_t>& handles,
                           const opc::Array<rt::Variant>& values, const opc::Array<int32_t>& qualities,
                           const opc::Array<double>& stamps, const opc::Array<int32_t>& errors) {
    f.MyOPCGroup_AsyncReadComplete(transactionId, handles.size(), handles, values, qualities, stamps, errors);
  }
  static void cancelComplete(Form1& f, int32_t cancelId) { f.MyOPCGroup_AsyncCancelComplete(cancelId); }
  static void writeComplete(Form1& f, const opc::Array<int32_t>& handles, const opc::Array<int32_t>& errors) {
    f.MyOPCGroup_AsyncWriteComplete(0, handles.size(), handles, errors);
  }

  // ---- Timers ----
  static void asyncRefreshTimer(Form1& f) { f.MyAsyncRefresh_Timer(); }
  static void tick(Form1& f) { f.Timer1_Timer(); }
};
