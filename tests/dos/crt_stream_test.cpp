/*
 * Tests the crt_ stream calls on files in a temporary directory and on a few devices: text and
 * binary reading, buffered writing, opening without truncation, and error reports. Two helpers
 * read a file to its end, one by character and one by block, so both ways of reading are held to
 * the same expected bytes. A failed write may surface only when the buffer is flushed, so the
 * error test follows a stream through crt_fsync and crt_fclose.
 */
#include <sys/stat.h>

#include <cerrno>
#include <random>

#include "crt.h"
#include "dos_fixture.h"

using namespace dos_test;

namespace {

std::string read_with_fgetc(const std::string& path, const char* mode) {
    CRT_FILE* f = crt_fopen(path.c_str(), mode);
    EXPECT_TRUE(f) << path;
    // EXPECT_TRUE records the failure but carries on, so a null stream has to be turned away here.
    if (!f) return {};
    std::string out;
    // c stays an int until it is compared: a 0xFF byte arrives as 255 and is not mistaken for
    // CRT_EOF, which the \xff case relies on.
    for (int c; (c = crt_fgetc(f)) != CRT_EOF;) out += static_cast<char>(c);
    EXPECT_TRUE(crt_feof(f));
    EXPECT_FALSE(crt_ferror(f));
    EXPECT_EQ(crt_fgetc(f), CRT_EOF);  // the end stays the end
    crt_fclose(f);
    return out;
}

std::string read_with_fread(const std::string& path, const char* mode, size_t block) {
    CRT_FILE* f = crt_fopen(path.c_str(), mode);
    EXPECT_TRUE(f) << path;
    if (!f) return {};
    std::string out, buf(block, '\0');
    // The last block may be short, so just the n bytes delivered are appended; the rest of buf
    // still holds the block before.
    for (size_t n; (n = crt_fread(buf.data(), block, f)) > 0;) out.append(buf, 0, n);
    EXPECT_TRUE(crt_feof(f));
    crt_fclose(f);
    return out;
}

// Text mode drops a CR even without an LF after it, and Ctrl-Z (0x1A) hides what follows:
// "ab\r\x1A\r\ncd" reads as "ab". The literal "\x1A" "after" is split because the hex escape would
// otherwise swallow the "af". The NUL case passes its length, 11, or the string would stop at the
// NUL.
TEST(CrtStream, TextModeDropsEveryCrAndEndsAtCtrlZ) {
    struct Case {
        std::string file, text;
    } cases[] = {
        {"a\r\nb\r\n", "a\nb\n"},
        {"lone\rcr", "lonecr"},
        {"\r\r\n\r", "\n"},
        {"one\x1Atwo\nthree", "one"},
        {"\x1A" "after", ""},
        {"ab\r\x1A\r\ncd", "ab"},
        {"", ""},
        {std::string("nul\0inside\n", 11), std::string("nul\0inside\n", 11)},
        {"\xff\xfe\n", "\xff\xfe\n"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        write_file(dir / "f.txt", c.file);
        EXPECT_EQ(read_with_fgetc(dir / "f.txt", "r"), c.text);
        // Blocks of 3 make CRs and Ctrl-Z fall at different places within a block.
        EXPECT_EQ(read_with_fread(dir / "f.txt", "r", 3), c.text);
        EXPECT_EQ(read_with_fgetc(dir / "f.txt", "rb"), c.file);
    }
}

TEST(CrtStream, TextModeCrAndCtrlZAcrossTheBuffer) {
    TempDir dir;
    // The CR lands at offset 65535, the last byte of the first 64 KiB, and the LF at 65536, so the
    // pair is split there. Ctrl-Z follows 100 bytes later, and the zzz behind it must not appear.
    std::string file(64 * 1024 - 1, 'x');
    file += "\r\n";
    file += std::string(100, 'y') + "\x1Azzz";
    write_file(dir / "f.txt", file);
    std::string text(64 * 1024 - 1, 'x');
    text += "\n" + std::string(100, 'y');
    EXPECT_EQ(read_with_fread(dir / "f.txt", "r", 1000), text);
}

// Blocks smaller, equal and larger than the stream's buffer, mixed with
// single characters, copy every byte.
TEST(CrtStream, BinaryBlocksAndCharactersCopyEveryByte) {
    TempDir dir;
    std::string data(3 * 1024 * 1024 + 123, '\0');
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (char& c : data) c = static_cast<char>(rng());
    const size_t writes[] = {1, 1000, 64 * 1024, 256 * 1024, 100 * 1024 + 7, 1};
    CRT_FILE* out = crt_fopen((dir / "copy.bin").c_str(), "wb");
    ASSERT_TRUE(out);
    for (size_t at = 0, i = 0; at < data.size(); ++i) {
        // One round of the six sizes writes 431089 bytes. After seven rounds 128228 remain, and
        // the 256 KiB write of the eighth is cut to the last 61691. The 1 at both ends of the list
        // puts two single characters in a row where rounds meet.
        size_t n = std::min(writes[i % 6], data.size() - at);
        // The cast to unsigned char keeps bytes from 0x80 up positive, matching what crt_fputc
        // returns; a plain negative char would not compare equal.
        if (n == 1)
            ASSERT_EQ(crt_fputc(static_cast<unsigned char>(data[at]), out), static_cast<unsigned char>(data[at]));
        else
            ASSERT_EQ(crt_fwrite(data.data() + at, n, out), n);
        at += n;
    }
    EXPECT_EQ(crt_fsync(out), 0);
    EXPECT_EQ(crt_fclose(out), 0);
    EXPECT_EQ(read_file(dir / "copy.bin"), data);

    for (size_t block : {size_t{1}, size_t{4096}, size_t{64 * 1024}, size_t{256 * 1024}})
        EXPECT_EQ(read_with_fread(dir / "copy.bin", "rb", block), data) << block;
    CRT_FILE* in = crt_fopen((dir / "copy.bin").c_str(), "rb");
    std::string mixed(data.size(), '\0');
    size_t at = 0;
    while (at < data.size()) {
        int c = crt_fgetc(in);
        // Stopping at an early end also keeps a short file from storing CRT_EOF as data until the
        // loop is through.
        ASSERT_NE(c, CRT_EOF);
        mixed[at++] = static_cast<char>(c);
        // The request is capped at what is left, so the read cannot run past the end of mixed; the
        // crt_fgetc after the loop then proves that the stream is used up.
        at += crt_fread(mixed.data() + at, std::min<size_t>(200 * 1024, data.size() - at), in);
    }
    EXPECT_EQ(crt_fgetc(in), CRT_EOF);
    crt_fclose(in);
    EXPECT_EQ(mixed, data);
}

TEST(CrtStream, WritingTruncatesAndAppendingAppends) {
    TempDir dir;
    write_file(dir / "f", "old contents");
    CRT_FILE* f = crt_fopen((dir / "f").c_str(), "wb");
    crt_fputc('n', f);
    crt_fclose(f);
    EXPECT_EQ(read_file(dir / "f"), "n");
    f = crt_fopen((dir / "f").c_str(), "a");
    crt_fwrite("ew", 2, f);
    crt_fclose(f);
    EXPECT_EQ(read_file(dir / "f"), "new");
}

// A writer that must know which file it has opened before it empties it.
TEST(CrtStream, AFileOpenedUntruncatedIsKnownBeforeItIsEmptied) {
    TempDir dir;
    write_file(dir / "f", "old contents");
    write_file(dir / "other", "other contents");
    fs::create_hard_link(dir / "f", dir / "hard");
    fs::create_symlink(dir / "f", dir / "soft");
    CRT_FILE* in = crt_fopen((dir / "f").c_str(), "rb");
    ASSERT_TRUE(in);
    struct Case {
        const char* name;
        int same;
    } cases[] = {{"f", 1}, {"hard", 1}, {"soft", 1}, {"other", 0}, {"new", 0}};
    for (const Case& c : cases) {
        // Opening by the name "new" creates the file, while the other names open what exists.
        // crt_fsame must see through both the hard and the symbolic link, so comparing names would
        // not do.
        CRT_FILE* out = crt_fopen_untruncated((dir / c.name).c_str());
        ASSERT_TRUE(out) << c.name;
        EXPECT_EQ(crt_fsame(in, out), c.same) << c.name;
        EXPECT_EQ(crt_fclose(out), 0);
    }
    crt_fclose(in);
    // Opening and closing without a write must leave the old contents alone.
    EXPECT_EQ(read_file(dir / "f"), "old contents");
    EXPECT_EQ(read_file(dir / "other"), "other contents");
    EXPECT_TRUE(fs::exists(dir / "new"));

    CRT_FILE* out = crt_fopen_untruncated((dir / "other").c_str());
    // Without this step the three bytes would overwrite just the start, and "other contents" would
    // become "newer contents".
    EXPECT_EQ(crt_ftruncate(out, 0), 0);
    crt_fwrite("new", 3, out);
    EXPECT_EQ(crt_fclose(out), 0);
    EXPECT_EQ(read_file(dir / "other"), "new");
}

// A copied program must still start, and its copy be read back and later
// replaced; a file already there keeps what its owner gave it.
TEST(CrtStream, AFileCreatedUntruncatedTakesThePermissionsOfItsSource) {
    TempDir dir;
    // The expected modes depend on the umask, which belongs to the whole process, so it is set
    // here and put back at the end. Under 022 a 0777 source gives 0755. A 0444 source gives 0644,
    // as the owner gains write permission, and the existing file stays 0640 whatever its source
    // has.
    mode_t saved = umask(022);
    struct Case {
        mode_t source;
        const char* target;
        mode_t want;
    } cases[] = {
        {0755, "program", 0755}, {0644, "data", 0644}, {0444, "read-only", 0644},
        {0777, "everyone", 0755}, {0700, "existing", 0640},
    };
    write_file(dir / "existing", "old");
    fs::permissions(dir / "existing", fs::perms(0640));
    for (const Case& c : cases) {
        write_file(dir / "source", "x");
        fs::permissions(dir / "source", fs::perms(c.source));
        CRT_FILE* in = crt_fopen((dir / "source").c_str(), "rb");
        ASSERT_TRUE(in);
        CRT_FILE* out = crt_fopen_untruncated((dir / c.target).c_str(), in);
        ASSERT_TRUE(out) << c.target;
        EXPECT_EQ(crt_fclose(out), 0);
        crt_fclose(in);
        struct stat st;
        ASSERT_EQ(stat((dir / c.target).c_str(), &st), 0);
        // The mask strips the file type from st_mode and keeps the permission and special bits.
        EXPECT_EQ(st.st_mode & 07777, c.want) << c.target;
        // The source is made anew each round; a leftover 0444 file would refuse an ordinary user's
        // next write_file.
        fs::remove(dir / "source");
    }
    CRT_FILE* plain = crt_fopen_untruncated((dir / "plain").c_str());
    crt_fclose(plain);
    EXPECT_EQ(fs::status(dir / "plain").permissions(), fs::perms(0644)) << "no source: as \"wb\" makes it";
    umask(saved);
}

TEST(CrtStream, OpenFailsWithNoStream) {
    TempDir dir;
    write_file(dir / "f", "x");
    // Nothing writes to it: opening it as a stream must not wait for a writer
    // or a reader.
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    // Reading is refused for a directory, a pipe and a device, each with its own errno. Writing to
    // a pipe that has no reader gives ENXIO instead of waiting for one, and an unmapped drive
    // counts as a missing file.
    struct Case {
        std::string path;
        const char* mode;
        int err;
    } cases[] = {
        {dir / "missing", "r", ENOENT},      {dir.path().string(), "rb", EISDIR},
        {dir / "no/such/dir", "wb", ENOENT}, {dir / "f", "r+", EINVAL},
        {dir / "f", "", EINVAL},             {"Q:\\FILE", "rb", ENOENT},
        {dir / "pipe", "r", EINVAL},         {dir / "pipe", "rb", EINVAL},
        {"/dev/zero", "rb", EINVAL},         {dir / "pipe", "wb", ENXIO},
    };
    for (const Case& c : cases) {
        // Clearing errno first keeps a value left by an earlier case from passing for this one.
        errno = 0;
        EXPECT_FALSE(crt_fopen(c.path.c_str(), c.mode)) << c.path << " " << c.mode;
        EXPECT_EQ(errno, c.err) << c.path << " " << c.mode;
    }
}

TEST(CrtStream, ErrorsAreReported) {
    TempDir dir;
    write_file(dir / "f", "x");
    CRT_FILE* in = crt_fopen((dir / "f").c_str(), "rb");
    EXPECT_EQ(crt_fputc('a', in), CRT_EOF);
    EXPECT_TRUE(crt_ferror(in));
    // The refused character was never buffered, so closing has nothing to flush and succeeds even
    // with the error flag set.
    EXPECT_EQ(crt_fclose(in), 0);

    // The data waits in the buffer; the device refuses it when it is flushed.
    CRT_FILE* full = crt_fopen("/dev/full", "wb");
    ASSERT_TRUE(full);
    EXPECT_EQ(crt_fwrite("data", 4, full), 4u);
    EXPECT_FALSE(crt_ferror(full));
    EXPECT_EQ(crt_fclose(full), CRT_EOF);

    full = crt_fopen("/dev/full", "wb");
    crt_fputc('a', full);
    // crt_fsync forces the flush, so the error shows while the stream is still open and crt_ferror
    // can be asked.
    EXPECT_EQ(crt_fsync(full), CRT_EOF);
    EXPECT_TRUE(crt_ferror(full));
    crt_fclose(full);
}

}  // namespace
