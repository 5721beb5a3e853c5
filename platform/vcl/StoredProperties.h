// An object's stored properties as bytes: what it declares through DefineProperties,
// so that a control and the picture it holds travel with a window's stored layout.
//
// Layout, one entry per declared property that has data, in declaration order:
//   u8 n, n bytes      the property's name ("Picture.Data")
//   u32 count          little endian
//   count bytes        what the property's writer wrote
// and a zero length byte after the last entry.
#pragma once

#include "platform/core/Stream.h"
#include "platform/vcl/Graphics.h"

void WriteStoredProperties(TPersistent& object, TStream& stream);
// Hands each stored entry to the reader the object declares under its name
// (EPropertyError for a name it does not declare); a short stream raises EReadError.
void ReadStoredProperties(TPersistent& object, TStream& stream);
