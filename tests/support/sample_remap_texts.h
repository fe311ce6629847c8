#pragma once

#include "tests/support/gxt_writer.h"

#include <vector>

namespace TestSupport {

// The game text of the control-remapping page: the 22 action labels (MFWD ... INV4), its OK and cancel
// buttons (CRMOK, CRMCANC) and the names of the keys the sample's bindings and the tests use (KEYW,
// KEYQ, KEYZ, KEYLSH, PCLMB, ...).
std::vector<GxtEntry> sampleRemapTexts();

} // namespace TestSupport
