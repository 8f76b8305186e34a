// A fresh directory per test for profile files, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "pmprf.h"

// Handles from open() collect in opened and are closed at teardown before the directory goes, so a
// test that calls PrfOpenProfile itself closes its own handle. path is only a name inside dir
// until a test writes there; spill puts raw content in place, and slurp reads back the exact
// bytes.
class ProfileDir : public ::testing::Test {
protected:
    void SetUp() override {
        char templ[] = "/tmp/prf-test-XXXXXX";
        ASSERT_NE(::mkdtemp(templ), nullptr);
        dir = templ;
        path = dir + "/ORVMON.INI";
    }
    void TearDown() override {
        for (HINI h : opened) PrfCloseProfile(h);
        // A test may have made dir read-only, and remove_all cannot delete entries from it without
        // the owner's write permission.
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
        std::filesystem::remove_all(dir);
    }

    HINI open(const std::string& name) {
        HINI h = PrfOpenProfile(0, name.c_str());
        if (h) opened.push_back(h);
        return h;
    }
    HINI open() { return open(path); }

    static std::string slurp(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void spill(const std::string& name, const std::string& text) {
        std::ofstream(name, std::ios::binary) << text;
    }
    static bool exists(const std::string& name) { return std::filesystem::exists(name); }

    std::string dir;
    std::string path;
    std::vector<HINI> opened;
};
