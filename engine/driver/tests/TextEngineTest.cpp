// The textengine program as its callers see it: command line, exit status, standard output
// and the result files, on the sample installation.
#include "TextEngineRun.h"

#include "platform/MacJapanese.h"
#include "platform/PropertyList.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sys/stat.h>

using platform::PlistValue;

namespace {

using Lines = std::vector<std::string>;

// Each case checks the exit status together with the first printed line, since several mistakes
// share status 255. A run that crashed or was killed would show -1 and match none of them.
TEST(TextEngineCommandLine, UsageErrorsAndSourceErrors) {
    ScratchDir dir;
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string firstLine;
    } cases[] = {
        {"no argument", {}, 255, "Text EtoJ TransllationHelper Ver 9.0.1"},
        {"unknown option letter", {"-x"}, 255, "Parameter error"},
        {"value with no option", {"a.txt"}, 255, "Parameter error"},
        {"value after a flag", {"-j", "a.txt"}, 255, "Parameter error"},
        {"missing source file", {"-e", dir / "missing.txt"}, 253, "Source file error"},
    };
    for (const Case& c : cases) {
        EngineRun run = runTextEngine(c.args);
        EXPECT_EQ(run.status, c.status) << c.name;
        // Stops the test when nothing was printed, because front() of an empty list is undefined.
        ASSERT_FALSE(run.lines().empty()) << c.name;
        EXPECT_EQ(run.lines().front(), c.firstLine) << c.name;
    }
    // A missing source stops the run before anything else happens.
    EXPECT_EQ(runTextEngine({"-e", dir / "missing.txt", "-r", dir / "out.plist"}).lines(), Lines{"Source file error"});
    EXPECT_FALSE(std::filesystem::exists(dir / "out.plist"));
    // The banner has a second line.
    EXPECT_EQ(runTextEngine({}).lines().size(), 2u);
}

// -medical is taken as -m, -d accepts a list that does not exist, and -E carries the source text
// itself. With none of -r, -y or -Y, no line per sentence stands between the count and the two
// closing lines.
TEST(TextEngineCommandLine, OnlyTheOptionLetterCountsAndDictionaryListsAreTaken) {
    EngineRun run = runTextEngine({"-medical", "-d", "/no/such/EngineDictionaries.plist", "-E", "Fever."});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.lines(), (Lines{"1", "1[Fever.]", "2[]"}));
}

// A flag such as -j takes no value, so the path after it still belongs to the -e waiting before
// it. The same path after -j with no option waiting is the parameter error checked above.
TEST(TextEngineCommandLine, AFlagBetweenAnOptionAndItsValueLeavesThemTogether) {
    ScratchDir dir;
    std::string source = dir.file("a.txt", "First one. Second one.");
    EngineRun judge = runTextEngine({"-e", "-j", source});
    EXPECT_EQ(judge.status, 0);
    EXPECT_EQ(judge.lines(), (Lines{"<First one.>", "<Second one.>", "1[First one. Second one.]", "2[]"}));

    // -e -i a.txt: a.txt is the style plist and no source is read.
    std::string style = dir.file("style.txt", platform::toXmlPlist(PlistValue(platform::PlistDict{})));
    EngineRun styled = runTextEngine({"-e", "-i", style, "-r", dir / "out.plist"});
    EXPECT_EQ(styled.status, 0) << styled.output;
    EXPECT_EQ(styled.lines(), (Lines{"0", "1[]", "2[]"}));
}

// The same RTF markup is fed under different file names, so the closing source line tells which
// way the engine went: the markup itself means the file was read directly, "Rest in bed." means it
// was converted. The extension decides, in either letter case. Where two sources are given, the
// last one is read, and b.dat is converted because a.rtf came before it.
TEST(TextEngineSource, TextFilesAreReadDirectlyAndDocumentsConverted) {
    ScratchDir dir;
    const std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Helvetica;}}\\f0 Rest in bed.}";
    // The arguments are built while this table is initialized, so the files exist before the first
    // run. The bundle case uses the comma operator to create its directory before a file is
    // written into it.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string source;
    } cases[] = {
        {"upper-case TXT read as it is", {"-e", dir.file("note.TXT", rtf)}, rtf},
        {"no extension read as it is", {"-e", dir.file("note", rtf)}, rtf},
        {"upper-case RTF converted", {"-e", dir.file("note.RTF", rtf)}, "Rest in bed."},
        {"rtfd bundle converted",
         {"-e", (std::filesystem::create_directory(dir / "note.rtfd"), dir.file("note.rtfd/TXT.rtf", rtf),
                 dir / "note.rtfd")},
         "Rest in bed."},
        {"an unknown extension keeps the kind of the source before",
         {"-e", dir.file("a.rtf", "{\\rtf1 First.}"), "-e", dir.file("b.dat", rtf)},
         "Rest in bed."},
        {"the general edition has its converter too", {"-e", dir.file("x.rtf", rtf)}, "Rest in bed."},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // The edition depends on the case's name: one that holds "general" runs without -m, the
        // others get it in front. Renaming a case can therefore change what it tests.
        if (std::string(c.name).find("general") == std::string::npos) args.insert(args.begin(), "-m");
        args.push_back("-j");
        EngineRun run = runTextEngine(args);
        EXPECT_EQ(run.status, 0) << c.name << "\n" << run.output;
        // The source line is the one before the closing "2[]". With fewer than two lines, size() -
        // 2 would wrap round to a huge index.
        ASSERT_GE(run.lines().size(), 2u) << c.name;
        EXPECT_EQ(run.lines()[run.lines().size() - 2], "1[" + c.source + "]") << c.name;
    }
    // The converted text went into a temporary file that is gone again.
    for (auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
        EXPECT_EQ(entry.path().filename().string().find("note.RTF."), std::string::npos) << entry.path();
}

// The file has a PDF header and no document after it. The failure looks to the caller just like a
// missing file: the same status and the same single line.
TEST(TextEngineSource, ADocumentTheConverterCannotReadIsASourceFileError) {
    ScratchDir dir;
    EngineRun run = runTextEngine({"-m", "-e", dir.file("broken.pdf", "%PDF-1.4 nothing else")});
    EXPECT_EQ(run.status, 253);
    EXPECT_EQ(run.lines(), Lines{"Source file error"});
}

// The rewriting depends on neighbouring bytes, so each case fixes one context. A run of line feeds
// is not converted one by one: three of them give two carriage returns and a line feed. A lone D3
// becomes a quote, while the D3 after 90 is the second half of a kanji and stays.
TEST(TextEngineSource, LineFeedsBecomeCarriageReturnsAndKanjiStayWhole) {
    ScratchDir dir;
    struct Case {
        const char* name;
        std::string in, out;
    } cases[] = {
        {"single line feeds", "A.\nB.", "A.\rB."},
        {"carriage return and line feed pairs stay", "A.\r\nB.", "A.\r\nB."},
        {"two line feeds", "A.\n\nB.", "A.\r\rB."},
        {"three line feeds", "A.\n\n\nB.", "A.\r\r\nB."},
        {"line feed first", "\nA.", "\rA."},
        {"tabs and Mac Roman punctuation", "a\tb\xD2q\xD3 \xD0", "a b\"q\" -"},
        {"Greek mu", "5\x83\xCAg.", "5 ug."},
        // Trail bytes that look like a blank, a dash or a quote are parts of kanji.
        {"kanji trail bytes", "\x88\xA0\x8C\xCA\x90\xD3.", "\x88\xA0\x8C\xCA\x90\xD3."},
    };
    for (const Case& c : cases) {
        EngineRun run = runTextEngine({"-e", dir.file("s.txt", c.in), "-j"});
        ASSERT_GE(run.lines().size(), 1u) << c.name;
        // The end of the raw output is compared, not the split lines, because a rewritten source
        // can still hold line feeds, as "A.\r\nB." does, and lines() would cut it there. The
        // sentences that -j prints come earlier and are left out of the comparison.
        std::string expected = "1[" + c.out + "]\n2[]\n";
        ASSERT_GE(run.output.size(), expected.size()) << c.name;
        EXPECT_EQ(run.output.substr(run.output.size() - expected.size()), expected) << c.name;
    }
}

// Follows one job through both of its outputs. On standard output come the count 3, a "C" for each
// sentence because the translations go to the file, and the rewritten source. In the property list
// each sentence has its own entry, in source order.
TEST(TextEngineTranslate, SampleInstallationTranslatesSentenceBySentence) {
    ScratchDir dir;
    std::string source = dir.file("s.txt", "Take aspirin daily.\n\nRest in bed. Drink water.");
    std::string result = dir / "out.plist";
    EngineRun run = runTextEngine({"-m", "-i", sampleStylePlist(), "-e", source, "-r", result});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.lines(), (Lines{"3", "C", "C", "C", "1[Take aspirin daily.\r\rRest in bed. Drink water.]", "2[]"}));

    PlistValue plist = platform::readPlistFile(result);
    ASSERT_TRUE(plist.dictAt("DictInfoEJ"));
    EXPECT_EQ(plist.integerAt("StyleNumber"), 0);
    const platform::PlistArray* sentences = plist.arrayAt("Sentence");
    ASSERT_TRUE(sentences);
    ASSERT_EQ(sentences->size(), 3u);
    const char* sources[] = {"Take aspirin daily.", "Rest in bed.", "Drink water."};
    for (std::size_t i = 0; i < 3; ++i) {
        const PlistValue& s = (*sentences)[i];
        EXPECT_EQ(s.stringAt("Src"), sources[i]);
        ASSERT_TRUE(s.stringAt("Rst"));
        ASSERT_TRUE(s.stringAt("Hd"));
        ASSERT_TRUE(s.arrayAt("PosInf"));
        for (const char* key : {"Sts", "Dir", "Jge"}) EXPECT_EQ(s.booleanAt(key), true) << key;
        // Src, Rst, Hd, PosInf and the three booleans make seven, so an entry with a further key
        // fails here.
        EXPECT_EQ(s.dict().size(), 7u);
    }
    // Hd holds the text between a sentence and the one before it, after rewriting: nothing for the
    // first, the two line feeds as "\r\r" for the second, a single blank for the third.
    EXPECT_EQ((*sentences)[0].stringAt("Hd"), "");
    EXPECT_EQ((*sentences)[1].stringAt("Hd"), "\r\r");
    EXPECT_EQ((*sentences)[2].stringAt("Hd"), " ");
}

// The list selects style 2 for the key TE and defines styles 4 and 2. With -I TE the result
// carries 2. Without -I it carries 0, as the list has no QM entry. A number given with -s is
// reported as it stands, even though no style 7 is defined.
TEST(TextEngineTranslate, StyleSelection) {
    ScratchDir dir;
    PlistValue styles(platform::PlistDict{});
    styles["Selection"] = PlistValue(platform::PlistDict{{"TE", PlistValue(2)}});
    styles["Style"] = PlistValue(platform::PlistArray{
        PlistValue(platform::PlistDict{{"ID", PlistValue(4)}}),
        PlistValue(platform::PlistDict{{"ID", PlistValue(2)}}),
    });
    std::string style = dir.file("style.plist", platform::toXmlPlist(styles));
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int styleNumber;
    } cases[] = {
        {"selection without QM", {}, 0},
        {"applet key", {"-I", "TE"}, 2},
        {"style id given, no such style", {"-s", "7"}, 7},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"-m", "-i", style, "-E", "Rest.", "-r", dir / "out.plist"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EngineRun run = runTextEngine(args);
        // The cases share one out.plist, so a failed run must stop the test here; otherwise the
        // file of the case before could be read as its result.
        ASSERT_EQ(run.status, 0) << c.name << run.output;
        EXPECT_EQ(platform::readPlistFile(dir / "out.plist").integerAt("StyleNumber"), c.styleNumber) << c.name;
    }
}

// Lists in forms the engine's own reader leaves to the property list library (CDATA, data, a real
// number, binary) come from a library with allocations of its own: the engine must read them, and
// free what the library handed out, in the same way.
TEST(TextEngineTranslate, StylesInTheLibrarysFormsAreRead) {
    ScratchDir dir;
    // Selection and styles are those of StyleSelection, with a CDATA string, data and a real
    // number placed between them. The whole list has to parse for TE to lead to style 2.
    const std::string styleBody =
        "<dict><key>Selection</key><dict><key>TE</key><integer>2</integer></dict>"
        "<key>Note</key><string><![CDATA[kept <as> written]]></string>"
        "<key>Stamp</key><data>AAEC</data><key>Scale</key><real>1.5</real>"
        "<key>Style</key><array><dict><key>ID</key><integer>4</integer></dict>"
        "<dict><key>ID</key><integer>2</integer></dict></array></dict>";
    std::string style = dir.file("style.plist", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" +
                                                    styleBody + "</plist>\n");
    EngineRun run = runTextEngine({"-m", "-i", style, "-I", "TE", "-E", "Rest.", "-r", dir / "out.plist"});
    ASSERT_EQ(run.status, 0) << run.output << run.errors;
    EXPECT_EQ(platform::readPlistFile(dir / "out.plist").integerAt("StyleNumber"), 2);
}

// Shows where the translations go under each option. With -y alone they are printed after the
// count. With -r as well they move to the property list and "C" is printed in their place. With -Y
// they go to a text file, joined by the source's own spacing.
TEST(TextEngineTranslate, ResultOnlyAndResultTextFile) {
    ScratchDir dir;
    std::string source = dir.file("s.txt", "The child reads a book.\n\n  A child reads the book.");
    // The definite subject is the topic (ha), the indefinite one takes ga.
    const std::string first = platform::macjapanese::fromUtf8("子供は本を読みます。").bytes;
    const std::string second = platform::macjapanese::fromUtf8("子供が本を読みます。").bytes;
    EngineRun printed = runTextEngine({"-e", source, "-y"});
    EXPECT_EQ(printed.lines(), (Lines{"2", first, second, "1[The child reads a book.\r\r  A child reads the book.]", "2[]"}));

    EngineRun onlyRst = runTextEngine({"-e", source, "-y", "-r", dir / "out.plist"});
    EXPECT_EQ(onlyRst.lines()[1], "C");
    PlistValue result = platform::readPlistFile(dir / "out.plist");
    auto sentences = result.arrayAt("Sentence");
    ASSERT_TRUE(sentences);
    ASSERT_EQ(sentences->size(), 2u);
    // -y cuts an entry down to one key, against seven in a run with -r and no -y.
    EXPECT_EQ((*sentences)[0].dict().size(), 1u);

    std::string text = dir / "out.txt";
    // The mask can only be read by setting it, so it is cleared and put back at once, before the
    // engine starts and inherits it.
    mode_t mask = ::umask(0);
    ::umask(mask);
    EngineRun written = runTextEngine({"-e", source, "-Y", text});
    EXPECT_EQ(written.status, 0);
    EXPECT_EQ(written.lines(), (Lines{"2", "C", "C", "1[The child reads a book.\r\r  A child reads the book.]", "2[]"}));
    std::ifstream in(text, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), {});
    // The gap between the sentences is carried over from the rewritten source: two line feeds as
    // carriage returns, then the two blanks.
    EXPECT_EQ(content, first + "\r\r  " + second);
    struct stat st {};
    ASSERT_EQ(::stat(text.c_str(), &st), 0);
    // With a mask of 022, for example, the file must have mode 0640.
    EXPECT_EQ(st.st_mode & 0777, 0660u & ~mask);
}

// A source without text is a success, not an error. The result is still written, and its Sentence
// array is present but empty.
TEST(TextEngineTranslate, EmptySourceHasNoSentence) {
    ScratchDir dir;
    EngineRun run = runTextEngine({"-e", dir.file("empty.txt"), "-r", dir / "out.plist"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.lines(), (Lines{"0", "1[]", "2[]"}));
    EXPECT_TRUE(platform::readPlistFile(dir / "out.plist").arrayAt("Sentence")->empty());
}

// Both kinds of result share status 252, and the message tells them apart. It is looked for in the
// last line, since the job may have printed other lines before it.
TEST(TextEngineResults, UnwritableResultsEndWithStatus252) {
    ScratchDir dir;
    EngineRun plist = runTextEngine({"-E", "Rest.", "-r", dir / "no/such/folder/out.plist"});
    EXPECT_EQ(plist.status, 252);
    EXPECT_EQ(plist.lines().back(), "Result plist error");
    EngineRun text = runTextEngine({"-E", "Rest.", "-Y", dir / "no/such/folder/out.txt"});
    EXPECT_EQ(text.status, 252);
    EXPECT_EQ(text.lines().back(), "Result text error");
    // A single name of 3000 letters is longer than common file systems allow, so the file cannot
    // be created whatever rights the test runs with.
    EngineRun longPath = runTextEngine({"-E", "Rest.", "-Y", "/" + std::string(3000, 'a')});
    EXPECT_EQ(longPath.status, 252);
    EXPECT_EQ(longPath.lines().back(), "Result text error");
}

// Both result files exist beforehand with known content, so a file left alone can be told from a
// replaced one. A job that fails must leave the old text in place. A job that succeeds must
// replace both files, keep the mode of the old property list and leave nothing else in the
// directory.
TEST(TextEngineResults, ResultFilesChangeOnlyWhenTheJobEndsAndMatchTheWholeTree) {
    ScratchDir dir;
    std::string source = dir.file("in.txt", "The child reads a book.\r\rA child reads the book.\r  The patient is stable.");
    auto read = [](const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    // Collected into a set because a directory is listed in no fixed order.
    auto names = [&] {
        std::set<std::string> found;
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) found.insert(e.path().filename().string());
        return found;
    };
    std::string plist = dir.file("out.plist", "old");
    std::string text = dir.file("out.txt", "old");
    ::chmod(plist.c_str(), 0640);

    // The property list cannot be written: the text file is left as it was.
    EngineRun failed = runTextEngine({"-e", source, "-r", dir / "no/such/folder/out.plist", "-Y", text});
    EXPECT_EQ(failed.status, 252);
    EXPECT_EQ(failed.lines().back(), "Result plist error");
    EXPECT_EQ(read(text), "old");

    EngineRun run = runTextEngine({"-e", source, "-r", plist, "-Y", text});
    ASSERT_EQ(run.status, 0) << run.output;
    // The raw bytes are kept beside the parsed result: writing the parsed tree out again must give
    // the same bytes, which checks key order and layout as well as values.
    const std::string written = read(plist);
    const PlistValue result = platform::readPlistFile(plist);
    ASSERT_TRUE(result.arrayAt("Sentence"));
    EXPECT_EQ(result.arrayAt("Sentence")->size(), 3u);
    EXPECT_TRUE(result.dictAt("DictInfoEJ"));
    EXPECT_EQ(result.integerAt("StyleNumber"), 0);
    // Byte for byte what the whole tree gives.
    EXPECT_EQ(written, platform::toXmlPlist(result));
    struct stat st {};
    ASSERT_EQ(::stat(plist.c_str(), &st), 0);
    // 0640 is the mode given to the old file above; a file newly made with default rights would
    // usually differ.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_NE(read(text), "old");
    EXPECT_EQ(names(), (std::set<std::string>{"in.txt", "out.plist", "out.txt"})) << "no temporary file is left";
}

// ORVANTIDE_ROOT points at a directory that is never created, so no installation can be found. The
// message names the edition asked for, Hesperon with -m and ZelkoEiwa without it. It is the only
// line, so the job stops before it prints a count.
TEST(TextEngineConfiguration, AMissingInstallationIsAFailureNotASuccess) {
    ScratchDir dir;
    EngineRun medical = runTextEngine({"-m", "-E", "Rest.", "-r", dir / "out.plist"}, {{"ORVANTIDE_ROOT", dir / "empty"}});
    EXPECT_NE(medical.status, 0);
    EXPECT_EQ(medical.lines(), Lines{"Hesperon path plist error"});
    EXPECT_FALSE(std::filesystem::exists(dir / "out.plist"));
    EngineRun general = runTextEngine({"-E", "Rest."}, {{"ORVANTIDE_ROOT", dir / "empty"}});
    EXPECT_NE(general.status, 0);
    EXPECT_EQ(general.lines(), Lines{"ZelkoEiwa path plist error"});

    // Here the root is left as inherited and only the style list is missing, which has a message
    // of its own.
    EngineRun style = runTextEngine({"-m", "-i", dir / "nostyle.plist", "-E", "Rest."});
    EXPECT_NE(style.status, 0);
    EXPECT_EQ(style.lines(), Lines{"Translation style plist error"});
}

// With -r the sentences found by -j go into the property list as plain strings, not dictionaries,
// and the "<...>" lines are no longer printed. The source still fits on one line, because lines()
// does not split at a carriage return.
TEST(TextEngineJobs, JudgeWithResultPlistListsTheSentences) {
    ScratchDir dir;
    EngineRun run = runTextEngine({"-e", dir.file("s.txt", "Rest.\nNow drink."), "-j", "-r", dir / "out.plist"});
    EXPECT_EQ(run.lines(), (Lines{"1[Rest.\rNow drink.]", "2[]"}));
    PlistValue result = platform::readPlistFile(dir / "out.plist");
    auto sentences = result.arrayAt("Sentence");
    ASSERT_TRUE(sentences);
    ASSERT_EQ(sentences->size(), 2u);
    EXPECT_EQ((*sentences)[1].string(), "Now drink.");
}

// Three jobs that do not translate a source sentence by sentence: -t reads a request for
// alternatives, -w looks a word up, and -p reads a learning request. For -t and -p the test also
// checks the message given when the request cannot be read.
TEST(TextEngineJobs, AlternateLookUpAndLearning) {
    ScratchDir dir;
    PlistValue alt(platform::PlistDict{});
    alt["Source"] = PlistValue("Rest in bed.");
    EngineRun alternate = runTextEngine({"-E", "x", "-t", dir.file("alt.plist", platform::toXmlPlist(alt)), "-r", dir / "alt-out.plist"});
    EXPECT_EQ(alternate.status, 0);
    PlistValue altResult = platform::readPlistFile(dir / "alt-out.plist");
    auto alternatives = altResult.arrayAt("Alternate");
    ASSERT_TRUE(alternatives);
    // Without a selection the whole sentence is selected: each translation of its readings once.
    ASSERT_GE(alternatives->size(), 1u);
    std::set<std::string> translations;
    for (const PlistValue& a : *alternatives) {
        EXPECT_EQ(a.stringAt("Src"), "Rest in bed.");
        ASSERT_TRUE(a.stringAt("Rst"));
        // insert reports false for a translation already in the set, so a repeated alternative
        // fails here.
        EXPECT_TRUE(translations.insert(*a.stringAt("Rst")).second) << *a.stringAt("Rst");
    }
    EXPECT_EQ(runTextEngine({"-E", "x", "-t", dir / "missing.plist"}).lines().front(), "AltTrans plist error");
    EXPECT_EQ(runTextEngine({"-E", "x", "-t"}).lines().front(), "AltTrans plist error");  // no request named

    EngineRun lookUp = runTextEngine({"-w", "-E", "aspirin"});
    EXPECT_EQ(lookUp.status, 0);
    EXPECT_EQ(lookUp.lines(), (Lines{"><", "1[aspirin]", "2[]"}));  // no dictionary: an empty result

    PlistValue learn(platform::PlistDict{});
    learn["Src"] = PlistValue("Rest in bed.");
    learn["Rst"] = PlistValue("Rest in bed.");
    learn["AltIdx"] = PlistValue(0);
    PlistValue word(platform::PlistDict{});
    // The position keys are all present and all 0, so the word they mark is empty. The request is
    // still accepted. PosInf is a single dictionary here, while a translated sentence holds an
    // array of them.
    for (const char* key : {"sPtr", "sLen", "rPtr", "rLen", "sPOS", "sGPOS", "rPOS", "dID", "bLen"}) word[key] = PlistValue(0);
    learn["PosInf"] = word;
    EngineRun learning = runTextEngine({"-p", dir.file("learn.plist", platform::toXmlPlist(learn)), "-r", dir / "learn-out.plist"});
    EXPECT_EQ(learning.status, 0);
    // A learning job has no source text, so the brackets are empty and no count is printed.
    EXPECT_EQ(learning.lines(), (Lines{"1[]", "2[]"}));
    EXPECT_TRUE(platform::readPlistFile(dir / "learn-out.plist").arrayAt("Sentence")->empty());

    // Only Rst is taken away, and the message must name that key. A request file that does not
    // exist gives a different message, checked below.
    learn.dict().erase("Rst");
    EngineRun broken = runTextEngine({"-p", dir.file("learn2.plist", platform::toXmlPlist(learn))});
    EXPECT_EQ(broken.lines().front(), "Learning plist item error (Rst)");
    EXPECT_EQ(runTextEngine({"-p", dir / "missing.plist"}).lines().front(), "Learning path plist error");
}

}  // namespace
