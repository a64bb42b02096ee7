// reef-assets: the asset tool. Scrambles and unscrambles ".start" files, wraps data in gzip,
// "RFZ!" or "RFZp" containers, writes placeholder tones, encodes ready-made sounds, and runs a
// list of such commands at once (the asset pack generator hands it every file of the pack in one
// call).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ContainerWriter.h"
#include "ToneWriter.h"
#include "platform/AssetScrambler.h"

namespace {

using reefassets::ContainerWriter;
using reefassets::ToneWriter;
using Bytes = ContainerWriter::Bytes;

// Exit statuses: 0 when the work is done, 1 when a read, conversion or write fails, 2 when the
// arguments are wrong; a batch ends with the status of its first failing line.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Takes the stream so that asked-for help goes to stdout while usage shown after a mistake goes to
// stderr.
void printUsage(FILE* to)
{
    fprintf(to,
            "usage: reef-assets COMMAND INPUT OUTPUT\n"
            "       reef-assets tone FREQUENCY_HZ MILLISECONDS OUTPUT\n"
            "       reef-assets encode INPUT.wav OUTPUT\n"
            "       reef-assets batch LIST\n"
            "commands:\n"
            "  scramble    write INPUT scrambled as a \".start\" asset\n"
            "  unscramble  write a \".start\" asset back in plain form\n"
            "  gzip        wrap INPUT in a gzip stream\n"
            "  rfz         wrap INPUT in an \"RFZ!\" container\n"
            "  rfzp        wrap INPUT in a masked \"RFZp\" container\n"
            "  tone        write a sine tone (0 Hz: silence) as .mp3, .wav or .ogg by OUTPUT's name\n"
            "  encode      write a mono 16-bit WAV sound as .mp3, .wav or .ogg by OUTPUT's name\n"
            "  batch       run the commands of LIST, one per line, fields separated by tabs\n"
            "              (names may hold blanks); stops at the first failure\n");
}

// Reads the whole file as raw bytes; an empty file gives empty `out` and true. Reaching the end
// only sets eof and fail, so only `bad()` (a real read error) turns the result false.
bool readFile(const std::string& path, Bytes& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Creates an output's folders, as asset trees are written into empty build folders; a failure
// shows when the file is opened.
void makeParentFolders(const std::string& path)
{
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // The error_code overload keeps create_directories from throwing; any failure is left for the
    // later open to report.
    std::error_code ignored;
    // A bare file name such as "beep.wav" has an empty parent, and there is nothing to create.
    if (!parent.empty()) {
        std::filesystem::create_directories(parent, ignored);
    }
}

bool writeFile(const std::string& path, const Bytes& data)
{
    makeParentFolders(path);
    // trunc makes a shorter result replace an older, longer file completely.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        return false;
    }
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(out.flush());
}

// Runs one command with its arguments (the words after the command name); prints what failed.
int runCommand(const std::vector<std::string>& words)
{
    // `words` is never empty here: main passes at least three words, and runBatch skips empty
    // lines while splitTabs always returns at least one field.
    const std::string& command = words[0];
    if (command == "tone") {
        if (words.size() != 4) {
            fprintf(stderr, "reef-assets: tone needs FREQUENCY_HZ MILLISECONDS OUTPUT\n");
            return kExitUsage;
        }
        char* end = nullptr;
        const double frequency = strtod(words[1].c_str(), &end);
        // Checked before strtol reuses `end`. The whole word must be a number: for "440Hz", `end`
        // stops at 'H' and the word is refused. For an empty word, `end` stays at its '\0', so
        // emptiness is tested separately.
        const bool frequencyOk = !words[1].empty() && *end == '\0';
        const long milliseconds = strtol(words[2].c_str(), &end, 10);
        // The upper limit is checked on the long before the cast to int, so a huge value cannot
        // wrap. A negative length passes here and is left to ToneWriter::write to refuse.
        if (!frequencyOk || words[2].empty() || *end != '\0' || milliseconds > ToneWriter::kMaxMilliseconds) {
            fprintf(stderr, "reef-assets: tone: bad number in %s %s\n", words[1].c_str(), words[2].c_str());
            return kExitUsage;
        }
        // ToneWriter opens the output itself, so its folders must exist first.
        makeParentFolders(words[3]);
        std::string error;
        if (!ToneWriter::write(words[3], frequency, static_cast<int>(milliseconds), error)) {
            fprintf(stderr, "reef-assets: tone %s: %s\n", words[3].c_str(), error.c_str());
            return kExitFailed;
        }
        return kExitOk;
    }
    if (command == "encode") {
        if (words.size() != 3) {
            fprintf(stderr, "reef-assets: encode needs INPUT.wav OUTPUT\n");
            return kExitUsage;
        }
        makeParentFolders(words[2]);
        std::string error;
        if (!ToneWriter::encode(words[1], words[2], error)) {
            fprintf(stderr, "reef-assets: encode %s: %s\n", words[2].c_str(), error.c_str());
            return kExitFailed;
        }
        return kExitOk;
    }
    // Every remaining command takes exactly INPUT and OUTPUT. This check runs before the name is
    // matched, so an unknown name with the wrong word count only prints usage.
    if (words.size() != 3) {
        printUsage(stderr);
        return kExitUsage;
    }
    const std::string& inputPath = words[1];
    const std::string& outputPath = words[2];

    Bytes input;
    // The input is read before the command name is matched, so an unknown command with a missing
    // input reports the unreadable file.
    if (!readFile(inputPath, input)) {
        fprintf(stderr, "reef-assets: cannot read %s\n", inputPath.c_str());
        return kExitFailed;
    }

    Bytes output;
    bool ok = true;
    if (command == "scramble") {
        // The scrambler is handed a pointer and a size, so it runs over a copy held in `output`.
        output = input;
        reef::AssetScrambler::scramble(output.data(), output.size());
    } else if (command == "unscramble") {
        output = input;
        reef::AssetScrambler::unscramble(output.data(), output.size());
    } else if (command == "gzip") {
        ok = ContainerWriter::gzip(input, output);
    } else if (command == "rfz") {
        ok = ContainerWriter::rfz(input, output);
    } else if (command == "rfzp") {
        ok = ContainerWriter::rfzMasked(input, output);
    } else {
        fprintf(stderr, "reef-assets: unknown command %s\n", command.c_str());
        printUsage(stderr);
        return kExitUsage;
    }
    // Nothing is written unless the conversion succeeded, so a failed step leaves any earlier
    // output file as it was.
    if (!ok) {
        fprintf(stderr, "reef-assets: %s failed for %s\n", command.c_str(), inputPath.c_str());
        return kExitFailed;
    }
    if (!writeFile(outputPath, output)) {
        fprintf(stderr, "reef-assets: cannot write %s\n", outputPath.c_str());
        return kExitFailed;
    }
    return kExitOk;
}

// Splits at every tab with no trimming. "gzip\ta b.txt\tout.gz" gives three fields, the second
// keeping its blank. Two tabs in a row give an empty field. A line without tabs gives one field.
std::vector<std::string> splitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) {
            return fields;
        }
        start = tab + 1;
    }
}

// Runs every non-empty line of the list; a nested batch is refused so that a list cannot loop.
int runBatch(const std::string& listPath)
{
    std::ifstream list(listPath);
    if (!list) {
        fprintf(stderr, "reef-assets: cannot read %s\n", listPath.c_str());
        return kExitFailed;
    }
    std::string line;
    // Blank lines are counted too, so reported numbers match the list file's own lines.
    int lineNumber = 0;
    while (std::getline(list, line)) {
        ++lineNumber;
        // Drops the carriage return of CRLF line ends, which would otherwise stick to the last
        // field and spoil the output name.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty()) {
            continue;
        }
        const std::vector<std::string> words = splitTabs(line);
        if (words[0] == "batch") {
            fprintf(stderr, "reef-assets: %s:%d: a batch cannot run another batch\n", listPath.c_str(), lineNumber);
            return kExitUsage;
        }
        // Stops at the first failing line and returns its own status, so the caller can tell a
        // usage error from a failed step.
        const int status = runCommand(words);
        if (status != kExitOk) {
            fprintf(stderr, "reef-assets: %s:%d failed\n", listPath.c_str(), lineNumber);
            return status;
        }
    }
    return kExitOk;
}

}  // namespace

int main(int argc, char** argv)
{
    // Help is given only when the flag is the sole argument.
    if (argc == 2 && (strcmp(argv[1], "-h") == 0 || strcmp(argv[1], "--help") == 0)) {
        printUsage(stdout);
        return kExitOk;
    }
    if (argc == 3 && strcmp(argv[1], "batch") == 0) {
        return runBatch(argv[2]);
    }
    // tone needs five entries (program, command, three arguments) and the others four; runCommand
    // then checks the exact count for each command.
    if (argc < 4 || argc > 5) {
        printUsage(stderr);
        return kExitUsage;
    }
    // Skipping argv[0] makes words[0] the command name, as runCommand expects.
    return runCommand(std::vector<std::string>(argv + 1, argv + argc));
}
