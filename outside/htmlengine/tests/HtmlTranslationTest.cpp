/*
 * Checks which runs of a page, a text or a feed are handed to the translator, how the answers are
 * put back, and how progress is counted. A marker takes the engine's place: it wraps its input in
 * << >>, so a run that was copied without translation shows by the missing marks. The marks come
 * back as &lt;&lt; and &gt;&gt; in HTML but stay plain in plist values, which also shows where
 * escaping takes place. The last test leaves the marker aside and looks at which style file the
 * setup picks under a temporary HOME.
 */
#include "outside/htmlengine/HtmlTranslation.h"
#include "outside/htmlengine/TextEngineRunner.h"

#include "platform/Paths.h"
#include "platform/testing/support/ScopedEnv.h"
#include "platform/testing/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

using namespace htmlengine;

namespace {

// Marks what it was given, so the test sees which runs went to the engine and in what form.
std::string mark(const std::string& text) { return "<<" + text + ">>"; }

}  // namespace

TEST(HtmlTranslation, TextIsReplacedAndMarkupKept) {
    const std::string page =
        "<html><head><title>Fever clinic</title><style>p { color: red }</style>"
        "<script>var patient = 1;</script></head>"
        "<body><p class=\"lead\">The patient has a <b>high</b> fever.</p>"
        "<a href=\"next.html\">Next page</a><p>  42  </p><pre>code stays</pre>"
        "<p>Tom &amp; Jerry</p></body></html>";
    // Collects every progress value, so that both their number and their order can be checked
    // after the page is done.
    std::vector<double> steps;
    const std::string out = translatePage(page, mark, [&](double d) { steps.push_back(d); });

    EXPECT_NE(out.find("<title>&lt;&lt;Fever clinic&gt;&gt;</title>"), std::string::npos) << out;
    // A tag ends a run: "The patient has a" and "high" reach the translator separately, and the
    // space between them stays outside the marks.
    EXPECT_NE(out.find("<p class=\"lead\">&lt;&lt;The patient has a&gt;&gt; <b>&lt;&lt;high&gt;&gt;</b>"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("<a href=\"next.html\">&lt;&lt;Next page&gt;&gt;</a>"), std::string::npos) << out;
    EXPECT_NE(out.find("var patient = 1;"), std::string::npos) << out;
    EXPECT_NE(out.find("p { color: red }"), std::string::npos) << out;
    EXPECT_NE(out.find("<pre>code stays</pre>"), std::string::npos) << out;
    // A run of digits has no words to translate, so it comes back unmarked and with its
    // surrounding spaces intact.
    EXPECT_NE(out.find("<p>  42  </p>"), std::string::npos) << out;
    // An entity is text to the engine and markup again in the page.
    EXPECT_NE(out.find("&lt;&lt;Tom &amp; Jerry&gt;&gt;"), std::string::npos) << out;
    EXPECT_NE(out.find("Shift_JIS"), std::string::npos) << out;

    // One step for each translated run: the title, "The patient has a", "high", "fever.", "Next
    // page" and "Tom & Jerry". Script, style, pre and the number add none.
    ASSERT_EQ(steps.size(), 6u);
    EXPECT_DOUBLE_EQ(steps.back(), 1.0);
    // Strictly rising values: a repeated step fails the test just as a falling one does.
    for (std::size_t i = 1; i < steps.size(); ++i) EXPECT_GT(steps[i], steps[i - 1]);
}

TEST(HtmlTranslation, ColourTagWrapsEveryTranslation) {
    PageOptions options;
    options.fontColorTag = "<FONT COLOR=\"ff0000\">";
    const std::string out = translatePage("<p>Rest in bed.</p>", mark, {}, options);
    // The tag is given as FONT and expected as font, closed again, and inside the paragraph rather
    // than around it.
    EXPECT_NE(out.find("<p><font color=\"ff0000\">&lt;&lt;Rest in bed.&gt;&gt;</font></p>"), std::string::npos) << out;
}

TEST(HtmlTranslation, PageWithoutDocument) {
    // An empty input has no document to write back, so it is refused with an exception instead of
    // giving an empty page.
    EXPECT_THROW(translatePage("", mark, {}), EngineError);
}

TEST(HtmlTranslation, TextJobsShowTheirParagraphsInTheLayoutAskedFor) {
    // Three paragraphs come out of this: the empty line and the line of blanks are dropped, and
    // the carriage return does not reach the output.
    const std::string text = "Rest in bed.\r\n\n   \nDose < 5 mg & \"more\".\n42";
    const struct {
        long long layout;
        const char* expected;
    } cases[] = {
        {0,
         "<table class=\"source-above\">\n"
         "<tr><td class=\"source\">Rest in bed.</td></tr>\n<tr><td class=\"translation\">&lt;&lt;Rest in bed.&gt;&gt;</td></tr>\n"
         "<tr><td class=\"source\">Dose &lt; 5 mg &amp; &quot;more&quot;.</td></tr>\n"
         "<tr><td class=\"translation\">&lt;&lt;Dose &lt; 5 mg &amp; &quot;more&quot;.&gt;&gt;</td></tr>\n"
         "<tr><td class=\"source\">42</td></tr>\n<tr><td class=\"translation\">42</td></tr>\n</table>\n"},
        {1,
         "<table class=\"side-by-side\">\n"
         "<tr><td class=\"source\">Rest in bed.</td><td class=\"translation\">&lt;&lt;Rest in bed.&gt;&gt;</td></tr>\n"
         "<tr><td class=\"source\">Dose &lt; 5 mg &amp; &quot;more&quot;.</td>"
         "<td class=\"translation\">&lt;&lt;Dose &lt; 5 mg &amp; &quot;more&quot;.&gt;&gt;</td></tr>\n"
         "<tr><td class=\"source\">42</td><td class=\"translation\">42</td></tr>\n</table>\n"},
        {2,
         "<p class=\"translation\">&lt;&lt;Rest in bed.&gt;&gt;</p>\n"
         "<p class=\"translation\">&lt;&lt;Dose &lt; 5 mg &amp; &quot;more&quot;.&gt;&gt;</p>\n"
         "<p class=\"translation\">42</p>\n"},
    };
    for (const auto& c : cases) {
        TextOptions options;
        options.layout = textLayout(c.layout);
        std::vector<double> steps;
        const std::string page = translateText(text, mark, [&](double d) { steps.push_back(d); }, options);
        // The expected markup must fill the whole body, so a stray or missing row fails even when
        // the wanted rows are there.
        EXPECT_NE(page.find(std::string("<body>\n") + c.expected + "</body>"), std::string::npos) << c.layout << "\n" << page;
        EXPECT_NE(page.find("charset=Shift_JIS"), std::string::npos);
        // Progress counts paragraphs, not translations: "42" is copied as it is, yet it still
        // makes the third step.
        EXPECT_EQ(steps, (std::vector<double>{1.0 / 3, 2.0 / 3, 1.0})) << c.layout;
    }
    // A layout number outside the known ones falls back to the source above its translation.
    EXPECT_EQ(textLayout(7), TextLayout::SourceAbove);

    // A Japanese text has its Japanese paragraphs translated; the colour wraps each translation,
    // and a tag that is no colour is left out.
    TextOptions japanese;
    japanese.layout = TextLayout::TranslationOnly;
    // With a Japanese source, "ABC" counts as nothing to translate: it stays unmarked but still
    // gets the colour.
    japanese.japaneseSource = true;
    japanese.fontColorTag = "<FONT COLOR=\"a3694f\">";
    EXPECT_NE(translateText("頭が痛い。\nABC", mark, {}, japanese)
                  .find("<p class=\"translation\"><font color=\"a3694f\">&lt;&lt;頭が痛い。&gt;&gt;</font></p>\n"
                        "<p class=\"translation\"><font color=\"a3694f\">ABC</font></p>"),
              std::string::npos);
    japanese.fontColorTag = "<FONT COLOR=\"red\"><script>";
    // The colour tag is option text that lands in the page, so a tag carrying more than a colour
    // must leave no trace.
    EXPECT_EQ(translateText("頭", mark, {}, japanese).find("script"), std::string::npos);
}

TEST(HtmlTranslation, FeedItemsGainTranslationsOnce) {
    platform::PlistValue site;
    site["rssURL"] = "http://127.0.0.1/feed.xml";
    platform::PlistValue done;
    // This item is already flagged as translated, and its title "kept" differs from what the
    // marker would make, so a second translation would show.
    done["rssTitle"] = "Old news";
    done["rssTransTitle"] = "kept";
    done["rssTranslated"] = true;
    platform::PlistValue fresh;
    fresh["rssTitle"] = "New vaccine";
    // A description of digits alone is copied to the translated key without going through the
    // marker.
    fresh["rssDescription"] = "2024";
    site["rssItems"] = platform::PlistArray{fresh, done};

    const platform::PlistValue once = translateFeed(site, mark, {}, false);
    const platform::PlistArray& items = once.arrayAt("rssItems") ? *once.arrayAt("rssItems") : platform::PlistArray{};
    // An assertion that stops the test, because the lines below index both items.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].stringAt("rssTransTitle"), "<<New vaccine>>");
    EXPECT_EQ(items[0].stringAt("rssTransDescription"), "2024");
    EXPECT_EQ(items[0].booleanAt("rssTranslated"), true);
    EXPECT_EQ(items[1].stringAt("rssTransTitle"), "kept");

    // Forcing overrides the flag: the title that was kept above is now made again from the source
    // title.
    const platform::PlistValue forced = translateFeed(site, mark, {}, true);
    EXPECT_EQ((*forced.arrayAt("rssItems"))[1].stringAt("rssTransTitle"), "<<Old news>>");

    // The top level must be a dictionary; an array is refused.
    EXPECT_THROW(translateFeed(platform::PlistValue(platform::PlistArray{}), mark, {}, false), EngineError);
}

TEST(HtmlTranslation, NewsStoreItemsGainTheirTranslatedKeys) {
    platform::PlistValue store;
    platform::PlistValue item;
    item["rssTitle_S"] = "New vaccine";
    item["rssIsTranslate"] = false;
    // Copied before the description is added, so the two items differ in that one key.
    platform::PlistValue described = item;
    described["rssDescription_S"] = "Trial results";
    store["rssItems"] = platform::PlistArray{item, described};
    const platform::PlistValue done = translateFeed(store, mark, {}, false);
    const platform::PlistArray& items = *done.arrayAt("rssItems");
    EXPECT_EQ(items[0].stringAt("rssTitle_D"), "<<New vaccine>>");
    EXPECT_EQ(items[0].find("rssDescription_D"), nullptr);  // the page builder tells the two forms apart by it
    EXPECT_EQ(items[0].booleanAt("rssIsTranslate"), true);
    EXPECT_EQ(items[1].stringAt("rssDescription_D"), "<<Trial results>>");
    // The flag of the other feed form must not leak into this one, which has its own,
    // rssIsTranslate.
    EXPECT_EQ(items[1].find("rssTranslated"), nullptr);
}

TEST(TextEngineSetup, TheUsersStyleFileServesOnceWrittenTheInstalledOneBefore) {
    // HOME points to an empty folder for the length of the test, so the style file of whoever runs
    // it cannot decide the result.
    const testsupport::TempDir home("htmlengine-home");
    const testsupport::ScopedEnv homeEnv("HOME", home.path().string());
    const std::string pathPlist = "/Library/Application Support/Orvantide/Hesperon/HesperonPath";
    const std::filesystem::path installed =
        platform::resolveInstallPath("/Library/Application Support/Orvantide/Hesperon/OrvantideStyle2014.plist");
    EXPECT_EQ(textEngineFromPathPlist(pathPlist, false).stylePlist, installed);

    const std::filesystem::path user = home.path() / "Library/Preferences/Orvantide/OrvantideStyle2014.plist";
    // The copy needs its folder to exist. The setup is then read again, since the choice is made
    // at the time of the call.
    std::filesystem::create_directories(user.parent_path());
    std::filesystem::copy_file(installed, user);
    EXPECT_EQ(textEngineFromPathPlist(pathPlist, false).stylePlist, user);
}
