// The synthetic executable, checked with the system's object-file tool.
#include "tests/support/pe_writer.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Fixed tool path; each test skips when it is absent instead of failing.
constexpr const char* kObjdump = "/usr/bin/objdump";

// The system's object tool run over the sample executable.
TestSupport::ProcessResult objdumpOfSample(std::vector<std::string> arguments) {
    // The temporary folder lives only for this call, so the tool runs before the written
    // executable is removed. The file path goes last, after the options.
    TestSupport::TempDir dir;
    arguments.push_back(dir.write("game.exe", TestSupport::writeSampleExe(TestSupport::sampleExe())));
    return TestSupport::runProcess(kObjdump, arguments);
}

} // namespace

// With -h the tool lists each section's name, size, VMA, LMA and file offset. Each expected row
// pins one section of the written image, and the format line shows the image is read as a 32-bit
// PE file.
TEST(PeWriter, ObjdumpReadsTheSectionsAndTheSpeechRoutine) {
    if (!std::filesystem::exists(kObjdump))
        GTEST_SKIP() << "objdump is not installed";
    const TestSupport::ProcessResult headers = objdumpOfSample({"-h"});
    ASSERT_EQ(headers.exitCode, 0) << headers.err;
    EXPECT_NE(headers.out.find("file format pei-i386"), std::string::npos) << headers.out;
    for (const char* line : {".text         00001000  00412000  00412000  00000400",
                             ".rdata        00043000  00670000  00670000  00001400",
                             ".data         00001000  00710000  00710000  00044400",
                             ".idata        00001000  00739000  00739000  00045400",
                             ".data2        00016000  007c2000  007c2000  00046400"})
        EXPECT_NE(headers.out.find(line), std::string::npos) << line << "\n" << headers.out;

    // Disassembles only the routine's window. The expected lines include a check of the first
    // stack argument against 0x75, followed by an indirect jump through a table of 4-byte entries
    // at 0x6704ac, inside .rdata. The remaining lines show cases loading eax and a default that
    // returns zero.
    const TestSupport::ProcessResult code =
        objdumpOfSample({"-d", "--start-address=0x412060", "--stop-address=0x4120b4"});
    ASSERT_EQ(code.exitCode, 0) << code.err;
    for (const char* line : {"mov    0x4(%esp),%ecx", "cmp    $0x75,%ecx", "ja     0x4120b1",
                             "jmp    *0x6704ac(,%ecx,4)", "412070:\tb8 20 00 00 00       \tmov    $0x20,%eax",
                             "4120a8:\tb8 27 00 00 00       \tmov    $0x27,%eax", "xor    %eax,%eax"})
        EXPECT_NE(code.out.find(line), std::string::npos) << line << "\n" << code.out;
}

// With -p the tool prints the private headers, including the resource directory entry and its
// tree, which it must parse without error.
TEST(PeWriter, ObjdumpReadsTheResourceDirectory) {
    if (!std::filesystem::exists(kObjdump))
        GTEST_SKIP() << "objdump is not installed";
    const TestSupport::ProcessResult dump = objdumpOfSample({"-p"});
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    // The directory entry, then the tree: bitmaps (type 2) LOGO and MB_PICTURE, then type 3, each
    // with one language leading to its data (the 8-bit banner: 40 + 4 * 4 + 92 * 30 bytes).
    for (const char* line :
         {"Entry 2 003e0000 00000ca4 Resource Directory [.rsrc]",
          "Type Table: Char: 0, Time: 00000000, Ver: 4/0, Num Names: 0, IDs: 2",
          "Entry: ID: 0x000002, Value: 0x80000020", "]: LOGO, Value: 0x80000058",
          "]: MB_PICTURE, Value: 0x80000070", "Entry: ID: 0x000409, Value: 0x0000b0",
          "Leaf: Addr: 0x3e01a0, Size: 0x000b00, Codepage: 0", "]: ICON1, Value: 0x80000088"})
        EXPECT_NE(dump.out.find(line), std::string::npos) << line << "\n" << dump.out;
}
