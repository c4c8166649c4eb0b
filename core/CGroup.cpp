/*
 * Implements CGroup's column layout and item records. The four column accessors share one bounds
 * check before indexing their fixed arrays. AddItem copies each argument into a fresh CItem and
 * appends it to m_Items. The GetItem* readers each fetch one field of the record at a 1-based
 * position through m_Items.Item.
 */
#include "core/CGroup.h"

#include "platform/runtime/RuntimeError.h"

// This is the only gate before the std::array accesses, so they never index out of range: Element
// 12 gives slot 12, the last, while -1 or 13 raise error 9 first.
size_t CGroup::column(int32_t Element) {
  if (Element < 0 || Element >= ColumnCount) rt::raise(rt::err::SubscriptOutOfRange);
  return static_cast<size_t>(Element);
}

int32_t CGroup::ColumnWidth(int32_t Element) const { return columnWidth_[column(Element)]; }

void CGroup::setColumnWidth(int32_t Element, int32_t value) { columnWidth_[column(Element)] = value; }

int32_t CGroup::ColumnHide(int32_t Element) const { return columnHide_[column(Element)] ? -1 : 0; }

// The value is collapsed to a bool, so storing 5 and reading back gives -1, not 5.
void CGroup::setColumnHide(int32_t Element, int32_t value) { columnHide_[column(Element)] = value != 0; }

void CGroup::AddItem(const QString& Name, bool bMemoryStatus, int32_t ClientHdl, int32_t SrvHdl, int32_t error,
                     std::shared_ptr<opc::OPCItem> Disp, int16_t ReqDataType, int32_t CanonType, int32_t FormatType,
                     int32_t LineHigh, const QString& AccessRights, const QString& AccessPath, const QString& Quality,
                     const QString& GroupName, double dblTimeStamp) {
  // Every field except m_Index is set from the arguments; m_Index keeps its default of 0.
  auto item = std::make_shared<CItem>();
  item->m_Name = Name;
  item->m_SrvHdl = SrvHdl;
  item->m_ClientHdl = ClientHdl;
  item->m_Error = error;
  item->m_CanonType = CanonType;
  item->m_FormatType = FormatType;
  item->m_ReqDataType = ReqDataType;
  item->m_MemoryStatus = bMemoryStatus;
  item->m_LineHigh = LineHigh;
  item->m_AccessRights = AccessRights;
  item->m_AccessPath = AccessPath;
  item->m_Quality = Quality;
  item->m_dblTimeStamp = dblTimeStamp;
  item->m_GroupName = GroupName;
  // Disp is taken by value and moved in, so the record shares ownership of the OPC item with
  // whoever passed it.
  item->m_Disp = std::move(Disp);
  m_Items.Add(std::move(item));
}

int32_t CGroup::GetItemSrvHdl(int32_t Index) const { return m_Items.Item(Index)->m_SrvHdl; }

int32_t CGroup::GetItemClientHdl(int32_t Index) const { return m_Items.Item(Index)->m_ClientHdl; }

std::shared_ptr<opc::OPCItem> CGroup::GetItemDisp(int32_t Index) const { return m_Items.Item(Index)->m_Disp; }

int32_t CGroup::GetItemCanonType(int32_t Index) const { return m_Items.Item(Index)->m_CanonType; }
