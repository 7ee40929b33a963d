#pragma once

// Format trees for the targets that need a display-file definition: a
// definition document is stored in a resource container and read back the
// way the client reads its cached definitions.

#include "model/xfFormatModel.h"

#include <QByteArray>

#include <memory>

namespace qv::fuzz {

// The format tree of `definition`; null when the definition does not read.
std::unique_ptr<xfFormatModel> loadDefinition(const QByteArray& definition);

// The ORDERS definition of the test fixtures (a header format and a subfile
// with text, image and large-object fields).
std::unique_ptr<xfFormatModel> loadOrders();

} // namespace qv::fuzz
