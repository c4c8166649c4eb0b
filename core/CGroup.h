// The program's record of one OPC group of the connected server: the settings asked for and
// granted, the active state the program wants for it, its grid layout and the records of its
// items in grid order. Created only by the new-group function.
#pragma once

#include "core/CItem.h"
#include "core/RecordList.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>

namespace opc {
class OPCGroup;
class OPCItem;
}  // namespace opc

class CGroup {
 public:
  // The group's items in the order they were added, which is the order of the grid rows.
  RecordList<CItem> m_Items;

  bool IsActive() const { return isActive_; }
  void setIsActive(bool value) { isActive_ = value; }

  int32_t LCID() const { return lcid_; }
  void setLCID(int32_t value) { lcid_ = value; }

  float PercentDeadband() const { return percentDeadband_; }
  void setPercentDeadband(float value) { percentDeadband_ = value; }

  int32_t RequestedUpdateRate() const { return requestedUpdateRate_; }
  void setRequestedUpdateRate(int32_t value) { requestedUpdateRate_ = value; }

  // Whether the group is meant to be active: -1 (true) or 0 (false); any non-zero value stores true.
  int32_t MemoryGroupStatus() const { return memoryGroupStatus_ ? -1 : 0; }
  void setMemoryGroupStatus(int32_t value) { memoryGroupStatus_ = value != 0; }

  int32_t RevisedUpdateRate() const { return revisedUpdateRate_; }
  void setRevisedUpdateRate(int32_t value) { revisedUpdateRate_ = value; }

  // Whether the group's data-change events are wanted: -1 or 0, stored like MemoryGroupStatus.
  int32_t IsSubscribed() const { return isSubscribed_ ? -1 : 0; }
  void setIsSubscribed(int32_t value) { isSubscribed_ = value != 0; }

  // The server's handle of the group, also the transaction id of its asynchronous calls.
  int32_t SrvHdl() const { return srvHdl_; }
  void setSrvHdl(int32_t value) { srvHdl_ = value; }

  const QString& Name() const { return name_; }
  void setName(const QString& value) { name_ = value; }

  int32_t ClientHdl() const { return clientHdl_; }
  void setClientHdl(int32_t value) { clientHdl_ = value; }

  const std::shared_ptr<opc::OPCGroup>& Disp() const { return disp_; }
  void setDisp(std::shared_ptr<opc::OPCGroup> value) { disp_ = std::move(value); }

  // Remembered width (twips) and hidden state of grid column Element, 0 to 12; another Element
  // raises run-time error 9. ColumnHide reads -1 or 0; any non-zero value stores true.
  int32_t ColumnWidth(int32_t Element) const;
  void setColumnWidth(int32_t Element, int32_t value);
  int32_t ColumnHide(int32_t Element) const;
  void setColumnHide(int32_t Element, int32_t value);

  // Records one item at the end of m_Items; m_Index stays 0 until the grid is filled.
  void AddItem(const QString& Name, bool bMemoryStatus, int32_t ClientHdl, int32_t SrvHdl, int32_t error,
               std::shared_ptr<opc::OPCItem> Disp, int16_t ReqDataType, int32_t CanonType, int32_t FormatType,
               int32_t LineHigh, const QString& AccessRights, const QString& AccessPath, const QString& Quality,
               const QString& GroupName, double dblTimeStamp);

  // One field of the item at a 1-based position of m_Items; another position raises error 9.
  int32_t GetItemSrvHdl(int32_t Index) const;
  int32_t GetItemClientHdl(int32_t Index) const;
  std::shared_ptr<opc::OPCItem> GetItemDisp(int32_t Index) const;
  int32_t GetItemCanonType(int32_t Index) const;

  static constexpr int32_t ColumnCount = 13;  // columns 0 to 12

 private:
  static size_t column(int32_t Element);

  bool isActive_ = false;
  int32_t lcid_ = 0;
  float percentDeadband_ = 0;
  int32_t requestedUpdateRate_ = 0;
  bool memoryGroupStatus_ = false;
  int32_t revisedUpdateRate_ = 0;
  bool isSubscribed_ = false;
  int32_t srvHdl_ = 0;
  QString name_;
  int32_t clientHdl_ = 0;
  std::shared_ptr<opc::OPCGroup> disp_;
  std::array<int32_t, ColumnCount> columnWidth_{};
  std::array<bool, ColumnCount> columnHide_{};
};
