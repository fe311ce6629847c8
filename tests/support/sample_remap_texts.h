#pragma once

#include "tests/support/gxt_writer.h"

#include <vector>

namespace TestSupport {

// The game text of the control-remapping page: the 22 action labels (MFWD ... INV4), its OK and cancel
// buttons (CRMOK, CRMCANC) and the name of every key and mouse input that can be bound (KEYA ... KEYZ,
// KEY0 ... KEY9, KEYF1 ... KEYF12, KEYSH, KEYSPC ... KEYRCLI, PCLMB ... PCMWDN).
std::vector<GxtEntry> sampleRemapTexts();

} // namespace TestSupport
