#pragma once
// Running a program that plays the game from a runner script (build/meadow
// --headless, or libmain.so in a host): its output lines and exit status, and
// the small level the scripts play.
//
// On a cross build the test programs run under an emulator, and so must the
// programs they start: MEADOW_EMULATOR is its command line ("" natively).
#include <rapidjson/document.h>
#include <sys/wait.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#ifndef MEADOW_EMULATOR
#define MEADOW_EMULATOR ""
#endif

namespace test {

struct ScriptResult {
    std::vector<std::string> lines;
    int status = -1;  // the exit status; -1 when a signal ended the run
    int signal = 0;   // the signal that ended it
    std::string err;  // what it wrote to standard error, when that was kept
};

// A command line that starts a program of the build, through the emulator if any.
inline std::string underEmulator(const std::string& command) {
    const std::string emulator = MEADOW_EMULATOR;
    return emulator.empty() ? command : emulator + " " + command;
}

// Runs `program` with `args`, a program of the build through the emulator if
// there is one (a tool of the build machine, such as readelf, never); standard
// error is dropped, or kept in `errFile` and handed back.
inline ScriptResult runProgram(const std::string& program, const std::string& args, bool ofTheBuild = true,
                               const std::string& errFile = "") {
    const std::string line = program + " " + args;
    // exec: a signal that ends the program ends the shell's run with it.
    const std::string cmd =
        "exec " + (ofTheBuild ? underEmulator(line) : line) + " 2>" + (errFile.empty() ? "/dev/null" : errFile);
    ScriptResult r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    std::string out;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    const int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.signal = WIFSIGNALED(st) ? WTERMSIG(st) : 0;
    std::istringstream lines(out);
    for (std::string l; std::getline(lines, l);) r.lines.push_back(l);
    if (!errFile.empty()) {
        std::ifstream err(errFile);
        r.err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
    }
    return r;
}

inline rapidjson::Document parseJson(const std::string& line) {
    rapidjson::Document d;
    d.Parse(line.c_str());
    EXPECT_FALSE(d.HasParseError()) << line;
    return d;
}

// A 5 × 5 level 1 with `moves` moves and one goal, 6 pieces of kind 0, written
// into `dir` (the shipped tile set is used).
inline void writeSmallLevel(const std::string& dir, int moves) {
    std::string csv;
    for (int k = 0; k < 25; ++k) csv += k ? ",1" : "1";
    std::ofstream(dir + "/map1.tmx")
        << "<?xml version=\"1.0\"?><map version=\"1.10\" orientation=\"orthogonal\" width=\"5\" height=\"5\" "
           "tilewidth=\"72\" tileheight=\"72\"><tileset firstgid=\"1\" source=\"boardTiles.tsx\"/>"
           "<layer name=\"map\" width=\"5\" height=\"5\"><data encoding=\"csv\">"
        << csv << "</data></layer></map>";
    std::ofstream(dir + "/tollgate.json") << "{\"MyLevel1\": [1, " << moves << ", 6, 0, 0, 0, 0, 1, 0]}";
}

// `put` commands for a known small board on which "swap 0 1 0 0" lines up
// three pieces of kind 0 in the top row.
inline std::string knownBoard() {
    const char* rows[5] = {"10023", "02341", "23412", "34123", "41234"};
    std::string s;
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i) s += "put " + std::to_string(i) + " " + std::to_string(j) + " " + rows[j][i] + "\n";
    return s;
}

}  // namespace test
