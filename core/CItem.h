// One item of a group, shown in one row of the item grid. Only `CGroup::AddItem` makes one.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>

namespace opc {
class OPCItem;
}

class CItem {
 public:
  QString m_Name;                        // the item ID
  int32_t m_SrvHdl = 0;                  // the server's handle of the item
  int32_t m_ClientHdl = 0;               // the client handle the program gave; the OPC events find the item by it
  int32_t m_Error = 0;                   // the result of adding the item
  int32_t m_CanonType = 0;               // canonical data type code
  int32_t m_FormatType = 0;              // display format: the data type as received, -250 hexadecimal, -245 binary
  int16_t m_ReqDataType = 0;             // requested data type; 0 asks for the canonical type
  bool m_MemoryStatus = false;           // whether the item is meant to be active
  int32_t m_LineHigh = 0;                // height of the item's grid row, in twips
  int32_t m_Index = 0;                   // the item's grid row; written only by the grid fill
  QString m_AccessRights;                // "R", "W", "RW" or "-"
  QString m_AccessPath;                  // access path as the server reports it
  QString m_Quality;                     // quality text as shown in the grid
  double m_dblTimeStamp = 0;             // time stamp of the last value (days since 1899-12-30)
  QString m_GroupName;                   // name of the item's group
  std::shared_ptr<opc::OPCItem> m_Disp;  // the OPC item
};
