// The metrics of --check as a collector reads them: the exposition format
// parsed here on its own terms, and the file put in place whole.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "metrics.h"

namespace {

namespace fs = std::filesystem;

// One sample line taken apart. The value stays text, so the tests compare the digits exactly as
// written instead of a number they were converted to.
struct Sample {
    std::string name;
    std::map<std::string, std::string> labels;
    std::string value;
};

// The text exposition format as Prometheus reads it: every sample after
// its family's HELP and TYPE, a family's samples together, label values in
// quotes with \\, \" and \n as the only escapes. A fault fails the test.
std::vector<Sample> Parse(const std::string& text) {
    std::vector<Sample> samples;
    // These count announcements by family name. A second HELP or TYPE fails as surely as an absent
    // one, since operator[] gives 0 for a family that was never announced.
    std::map<std::string, int> helped, typed;
    std::string current;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("# HELP ", 0) == 0 || line.rfind("# TYPE ", 0) == 0) {
            // Both prefixes are seven characters long, so the family name runs from index 7 to the
            // next blank. From "# TYPE orvane_drive_low gauge" this takes "orvane_drive_low", and
            // what follows the name must be exactly " gauge".
            std::string name = line.substr(7, line.find(' ', 7) - 7);
            (line[2] == 'H' ? helped : typed)[name]++;
            if (line[2] == 'T') {
                EXPECT_EQ(line.substr(7 + name.size()), " gauge") << line;
            }
            continue;
        }
        Sample s;
        // The name ends at the brace when there are labels and at the blank before the value when
        // there are none.
        size_t at = line.find_first_of("{ ");
        s.name = line.substr(0, at);
        EXPECT_EQ(s.name.find_first_not_of("abcdefghijklmnopqrstuvwxyz_"), std::string::npos) << line;
        EXPECT_EQ(helped[s.name], 1) << "one HELP before " << line;
        EXPECT_EQ(typed[s.name], 1) << "one TYPE before " << line;
        // A name that differs from the sample before it opens a new family, so no earlier sample
        // may carry it. Samples named a, b, a fail at the second a.
        if (s.name != current) {
            for (const Sample& earlier : samples) EXPECT_NE(earlier.name, s.name) << "family split: " << line;
            current = s.name;
        }
        if (at != std::string::npos && line[at] == '{') {
            ++at;
            while (line[at] != '}') {
                size_t eq = line.find('=', at);
                std::string key = line.substr(at, eq - at), value;
                EXPECT_EQ(line[eq + 1], '"') << line;
                // eq is the equals sign and eq + 1 the opening quote, so the value starts at eq +
                // 2. An escape takes two characters in one round, which keeps an escaped quote
                // from ending the value.
                for (at = eq + 2; line[at] != '"'; ++at) {
                    if (line[at] != '\\') {
                        value += line[at];
                        continue;
                    }
                    char e = line[++at];
                    EXPECT_TRUE(e == '\\' || e == '"' || e == 'n') << line;
                    // Only n changes its meaning, to a line feed; an escaped quote or backslash
                    // stands for itself.
                    value += e == 'n' ? '\n' : e;
                }
                s.labels[key] = value;
                // Step over the closing quote, then over a comma if another label follows. At the
                // brace the loop ends and at moves on to the blank before the value.
                ++at;
                if (line[at] == ',') ++at;
            }
            ++at;
        }
        EXPECT_EQ(line[at], ' ') << line;
        s.value = line.substr(at + 1);
        EXPECT_EQ(s.value.find_first_not_of("0123456789"), std::string::npos) << line;
        samples.push_back(s);
    }
    return samples;
}

// Builds the report of a watched drive that answered. Whether it is low is worked out in whole K,
// rounded down: 1024 bytes free are 1 K, which is below a minimum of 2 K.
DriveReport Answered(int drive, std::string label, std::string path, uint64_t total, uint64_t free, uint64_t minK) {
    DriveReport r;
    r.drive = drive;
    r.state = DriveState::answered;
    r.label = std::move(label);
    r.hostPath = std::move(path);
    r.reading.totalBytes = total;
    r.reading.freeBytes = free;
    r.minimumK = minK;
    r.watched = true;
    r.low = free / 1024 < minK;
    return r;
}

// Two drives that answer give four samples each, the silent one gives none, and the result of the
// check adds one: nine in all. The second drive's label and path hold a quote, a backslash and a
// line feed, so a sample with a wrong escape would not parse back to the same text.
TEST(Metrics, EachAnsweringDriveHasItsFourGaugesWithEscapedLabels) {
    DriveReport away;
    away.drive = 5;
    away.state = DriveState::silent;
    std::vector<DriveReport> reports = {Answered(2, "HOME", "/home/ann", 1000 << 20, 500 << 20, 1024),
                                        Answered(3, "A \"Q\" \\", "/mnt/odd\n\"dir\"\\x", 8192, 1024, 2), away};
    std::vector<Sample> samples = Parse(MetricsText(reports, true));
    ASSERT_EQ(samples.size(), 9u) << "four a drive that answered, and the check's own";
    // The gauges of D: alone, by name. Its minimum of 2 K has to come out as 2048, because the
    // metrics are in bytes while the report holds K.
    std::map<std::string, std::string> d;
    for (const Sample& s : samples)
        if (s.labels.count("letter") && s.labels.at("letter") == "D") d[s.name] = s.value;
    EXPECT_EQ(d, (std::map<std::string, std::string>{{"orvane_drive_free_bytes", "1024"},
                                                     {"orvane_drive_size_bytes", "8192"},
                                                     {"orvane_drive_minimum_bytes", "2048"},
                                                     {"orvane_drive_low", "1"}}));
    for (const Sample& s : samples) {
        if (s.name == "orvane_check_success") {
            EXPECT_TRUE(s.labels.empty());
            EXPECT_EQ(s.value, "1");
        } else if (s.labels.at("letter") == "D") {
            EXPECT_EQ(s.labels.at("label"), "A \"Q\" \\");
            EXPECT_EQ(s.labels.at("mountpoint"), "/mnt/odd\n\"dir\"\\x");
        } else {
            EXPECT_EQ(s.labels.at("letter"), "C") << "F: did not answer";
        }
    }
    // With no reports at all the result of the check is still written, as the last sample, and a
    // failed check gives 0.
    EXPECT_EQ(Parse(MetricsText({}, false)).back().value, "0");
}

// Gives each test a temporary directory with an empty folder "out" for the metrics file. The
// directory around it holds what must stay untouched or must not exist.
class MetricsFile : public ::testing::Test {
protected:
    MetricsFile() {
        // mkdtemp writes the generated name over the X's, so it needs a string it can change.
        std::string tmpl = (fs::temp_directory_path() / "orvmon-metrics.XXXXXX").string();
        dir = mkdtemp(tmpl.data());
        fs::create_directories(dir / "out");
        // The file mode a new file gets depends on the umask. It is fixed here so that the test of
        // the read permission does not depend on who runs it, and put back in the destructor
        // because it belongs to the whole process.
        kept = umask(022);
    }
    ~MetricsFile() override {
        umask(kept);
        fs::remove_all(dir);
    }
    std::string read(const fs::path& p) {
        std::ifstream in(p);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The order of a directory listing is unspecified. The tests compare it only with a list of
    // one name, where order cannot matter.
    std::vector<std::string> names() {
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator(dir / "out")) found.push_back(e.path().filename());
        return found;
    }
    fs::path dir;
    mode_t kept;
};

// Writing twice shows that the second text replaces the first and is not appended to it.
TEST_F(MetricsFile, IsReplacedWholeAndReadableByTheCollector) {
    EXPECT_EQ(WriteMetricsFile((dir / "out").string(), "first\n"), "");
    EXPECT_EQ(WriteMetricsFile((dir / "out").string(), "second\n"), "");
    EXPECT_EQ(read(dir / "out" / METRICS_FILE), "second\n");
    EXPECT_EQ(names(), std::vector<std::string>{METRICS_FILE}) << "nothing of its own left beside it";
    EXPECT_EQ(fs::status(dir / "out" / METRICS_FILE).permissions() & fs::perms::others_read, fs::perms::others_read)
        << "node_exporter runs as a user of its own";
}

TEST_F(MetricsFile, ALinkAtTheNameIsReplacedNeverWrittenThrough) {
    std::ofstream(dir / "victim") << "keep me\n";
    fs::create_symlink(dir / "victim", dir / "out" / METRICS_FILE);
    EXPECT_EQ(WriteMetricsFile((dir / "out").string(), "metrics\n"), "");
    EXPECT_EQ(read(dir / "victim"), "keep me\n");
    // symlink_status does not follow links, so this holds only if the name itself is now a regular
    // file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "out" / METRICS_FILE)));
    EXPECT_EQ(read(dir / "out" / METRICS_FILE), "metrics\n");
}

TEST_F(MetricsFile, AFailureNamesThePathAndLeavesNothingBehind) {
    std::string why = WriteMetricsFile((dir / "missing").string(), "x\n");
    EXPECT_EQ(why, (dir / "missing").string() + ": No such file or directory");
    // A directory at the file's own name makes the write fail although the folder is there. The
    // listing at the end then shows that directory alone, so no temporary file was left.
    fs::create_directory(dir / "out" / METRICS_FILE);
    why = WriteMetricsFile((dir / "out").string(), "x\n");
    EXPECT_NE(why.find(METRICS_FILE), std::string::npos) << why;
    EXPECT_NE(why.find("Is a directory"), std::string::npos) << why;
    EXPECT_EQ(names(), std::vector<std::string>{METRICS_FILE});
}

}  // namespace
