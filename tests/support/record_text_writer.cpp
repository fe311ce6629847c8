/*
 * Builds RECORD text by starting with a comment line and then writing each record's lines between
 * "RECORD <name>" and "END".
 */
#include "tests/support/record_text_writer.h"

namespace TestSupport {

std::string writeRecordText(const std::vector<TextRecord>& records) {
    std::string text = "# written by the test writer\r\n";
    for (const TextRecord& record : records) {
        text += "RECORD " + record.name + "\r\n";
        for (const auto& fields : record.lines) {
            text += "\t";
            for (size_t i = 0; i < fields.size(); ++i)
                text += (i == 0 ? "" : ", ") + fields[i];
            text += "\r\n";
        }
        text += "END\r\n\r\n";
    }
    return text;
}

} // namespace TestSupport
