// Random and mutated inputs for the tokenizer, the compiler, the machine and the container: none
// may crash, hang or read out of bounds (the suite runs under the sanitizers).

#include "Game/Script/compiler.h"
#include "Game/Script/engine.h"
#include "Game/Script/qls_file.h"
#include "tests/support/qls_writer.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <random>

using namespace Game::Script;

namespace {

// A seed source that must compile (asserted below) and uses constants, an enum and a sized string
// type, and a level_var. It also has a forward procedure defined after the script, a function that
// assigns its result by name, for/case/while/repeat/if, vector fields, a hex literal and all three
// comment forms. Mutating valid text gets further into the parser and the machine than random
// bytes do.
const char* const kSeedSource =
    "scriptmain seed;\n"
    "entity\n  fuzz : et_level;\n"
    "const k = 3; s = 'str';\n"
    "type e = (one, two); t = string[8];\n"
    "var g : integer; v : vec3d; l : level_var real;\n"
    "procedure p(var a : integer; b : real); forward;\n"
    "function f(n : integer) : integer; begin f := n * 2 end;\n"
    "script OnCreate;\n"
    "var i : integer;\n"
    "begin\n"
    "  for i := 1 to k do begin g := g + f(i); v.x := i / 2 end;\n"
    "  case g of 1, 2: p(g, 1.5); 3: runscript('fuzz', 'oncreate') else sleep(10) end;\n"
    "  while (g > 0) and (g < 100) do g := g - 1;\n"
    "  repeat l := l + 0.5 until l > 2;\n"
    "  if not (v.alpha = 0) then out(v) else out(s + 'x' + two);\n"
    "  { comment } (* block *) // line\n"
    "end;\n"
    "procedure p; begin a := a div 2 mod 3; out($ff) end;\n"
    "end\n";

// Applies 1 to 4 random edits to text: delete up to 8 characters, insert one of the pieces,
// overwrite one character with any byte, or cut the text off. It stops early if the text becomes
// empty. The pieces are chosen to unbalance brackets, comments and strings, split keywords or
// overflow numbers.
std::string mutate(std::string text, std::mt19937& rng) {
    static const std::string pieces[] = {
        "(",        ")",      "begin",   "end",       ";",   ":=",
        "'",        "{",      "}",       "(*",        "*)",  "if",
        "then",     "else",   "for",     "case",      "of",  ":",
        ".",        "..",     "$",       "1e",        "var", "procedure",
        "function", "script", "forward", "level_var", "\n",  "9999999999999999999999"};
    const int edits = 1 + int(rng() % 4);
    for (int e = 0; e < edits && !text.empty(); ++e) {
        // at may equal text.size(), which erase, insert and substr accept, but indexing does not,
        // hence the check in case 2.
        size_t at = rng() % (text.size() + 1);
        switch (rng() % 4) {
        case 0:
            text.erase(at, 1 + rng() % 8);
            break;
        case 1:
            text.insert(at, pieces[rng() % std::size(pieces)]);
            break;
        case 2:
            if (at < text.size())
                text[at] = char(rng() % 256);
            break;
        default:
            text = text.substr(0, at);
            break;
        }
    }
    return text;
}

TEST(ScriptFuzz, TokenizerCompilerAndMachineSurviveBrokenSources) {
    std::mt19937 rng(12345);
    const ConstantTable constants{{"maxguards", 4}};
    // On failure the compiler's error message is printed, so a broken seed is visible at once.
    ASSERT_TRUE(compileSource(kSeedSource, constants).ok) << compileSource(kSeedSource, constants).error;
    int compiled = 0;
    testing::internal::CaptureStderr();
    for (int round = 0; round < 400; ++round) {
        std::string source;
        // One round in four builds random text of up to 199 characters. Rounds divisible by 8 use
        // arbitrary bytes, and the others use an alphabet of characters the lexer treats
        // specially. The remaining rounds mutate the seed.
        if (round % 4 == 0) {
            const std::string alphabet = "abz_019 $'{}()*/.:;=<>+-,[]\n\t";
            size_t length = rng() % 200;
            for (size_t k = 0; k < length; ++k)
                source += round % 8 == 0 ? char(rng() % 256) : alphabet[rng() % alphabet.size()];
        } else {
            source = mutate(kSeedSource, rng);
        }
        // Whenever tokenizing succeeds, the list must end with an End token.
        TokenizeResult tokens = tokenize(source);
        if (tokens.ok()) {
            ASSERT_EQ(tokens.tokens.back().kind, TokenKind::End);
        }
        Engine engine;
        // Only "out" is registered; it returns its first argument.
        engine.registerNative("out", [](NativeCall& call) { return call.arg(0); });
        if (engine.compileOne("fuzz", source, constants)) {
            ++compiled;
            engine.bindEntity("fuzz", 1);
            // Every routine is started by name. startScript refuses anything that is not a
            // handler, so only handlers actually run.
            for (const auto& routine : engine.programs[0].routines)
                engine.startScript("fuzz", routine.name);
            // Two steps of 0.125 s let tasks that sleep or loop carry on past their first step.
            engine.update(0.125);
            engine.update(0.125);
        }
    }
    testing::internal::GetCapturedStderr();
    // At least one mutated source must still compile, or the machine would never be exercised.
    EXPECT_GT(compiled, 0);
}

TEST(ScriptFuzz, ContainerSurvivesMutatedFiles) {
    TestSupport::QlsScriptChunk script;
    script.name = "fuzz";
    script.entityName = "fuzz";
    script.source = kSeedSource;
    script.entries = {{"oncreate", 1, 2}};
    script.code = {1, 2, 3};
    script.data = {1, 2, 3, 4};
    script.symbols = {{"g", 0, 0, 0, {7, 8}}};
    // A valid container holding two copies of one script chunk, with source, entry, code, data and
    // symbol bytes, serves as the starting point for every round.
    const std::vector<uint8_t> valid = TestSupport::qlsFile({script, script});
    TestSupport::TempDir dir;
    std::mt19937 rng(777);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> bytes = valid;
        const int edits = 1 + int(rng() % 6);
        for (int e = 0; e < edits; ++e) {
            size_t at = rng() % bytes.size();
            switch (rng() % 4) {
            case 0:
                bytes[at] = uint8_t(rng());
                break;
            // Setting four bytes in a row, mostly to 0xFF, imitates a length or count field with a
            // huge value.
            case 1: // a length-sized field set to something large
                for (size_t k = 0; k < 4 && at + k < bytes.size(); ++k)
                    bytes[at + k] = uint8_t(rng() % 2 ? 0xFF : rng());
                break;
            case 2:
                bytes.resize(at);
                break;
            default:
                bytes.insert(bytes.begin() + long(at), uint8_t(rng()));
                break;
            }
            // resize(at) can empty the buffer, and the next rng() % bytes.size() would then divide
            // by zero.
            if (bytes.empty())
                break;
        }
        Assets::QlsFile file;
        // The result of load is not checked. compileAll then runs on whatever scripts were read,
        // with an empty constant table. Stdout and stderr are captured only to keep the logs
        // quiet.
        file.load(dir.write("fuzz.qls", bytes));
        Engine engine;
        engine.compileAll(file.scripts, {});
    }
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
}

} // namespace
