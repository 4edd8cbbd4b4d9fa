// The add-to-user-dictionary sheet: which dictionaries are offered, when the window asks, and
// what the user dictionary editor receives.
#include "framework/panels/tests/messages/MessagesTestSupport.h"

#include "framework/panels/AddUDController.h"

#include <QFile>

using namespace panelstest;

namespace {

// Puts a fake editor application behind the "UD" path and replaces the selection window by a
// function that notes the offered rows and answers at once. A test calls writeStyle first, then
// sets answer_ where a window is expected, and reads the outcome from shown_ and from the events
// the editor recorded.
class AddUD : public MessagesTest {
protected:
    void SetUp() override {
        MessagesTest::SetUp();
        // The application must exist before loadPaths, whose change writes its path into the
        // plist.
        editor_ = fakeApplication("Vizuzuruz", "mUD8");
        loadPaths([this](platform::PlistValue& p) { p["ApplicationPath"]["UD"] = editor_.toStdString(); });
        // The window is a process-wide hook and the replacement captures this fixture, so the old
        // one is kept and put back in TearDown; left in place, it would refer to a destroyed
        // object.
        savedWindow_ = addUDSelectionWindow();
        addUDSelectionWindow() = [this](const AddUDController& controller) {
            QStringList rows;
            for (int row = 0; row < controller.numberOfRows(); ++row) rows << controller.objectValue(row);
            shown_ << rows.join(u',');
            return answer_;
        };
        folder_ = zelkoPathUserDicFolderURL();
        // writeStyle creates its dictionary files in this folder, and opening a file for writing
        // does not create missing directories.
        QDir().mkpath(folder_);
    }
    void TearDown() override {
        addUDSelectionWindow() = savedWindow_;
        MessagesTest::TearDown();
    }

    // Style 0 offers `english` and `japanese`, style 1 nothing; the files of `present` exist.
    void writeStyle(const QStringList& english, const QStringList& japanese, const QStringList& present) {
        const auto list = [](const QStringList& names) {
            platform::PlistArray array;
            for (const QString& n : names) array.emplace_back(n.toStdString());
            return array;
        };
        platform::PlistValue plist;
        platform::PlistArray styles;
        for (int id = 0; id < 2; ++id) {
            platform::PlistValue style;
            style["ID"] = id;
            style["Name"] = id ? "Empty" : "Medical";
            for (const char* direction : {"EJ", "JE"}) {
                for (const char* option : {"Opt1", "Opt2", "Opt3"}) style[direction][option] = 0;
                style[direction]["TD"] = platform::PlistArray{};
                // The first letter of the direction picks the list: "EJ" takes the english names
                // and "JE" the japanese ones. Style 1 gets an empty list for both.
                style[direction]["UD"] = id ? platform::PlistArray{} : list(direction[0] == 'E' ? english : japanese);
            }
            style["JE"]["Opt4"] = false;
            styles.push_back(std::move(style));
        }
        plist["Style"] = std::move(styles);
        plist["Selection"]["TE"] = 0;
        const QString path = scratch("Styles");
        platform::writePlistFile((path + ".plist").toStdString(), plist);
        // The registry is given the path without its extension, although the file is written with
        // ".plist".
        zelkoStyleSetTStyleUrl(path);
        // Opening for writing creates an empty file, and the temporary closes it again. That is
        // enough, as these tests need the dictionaries to exist, not to hold anything.
        for (const QString& name : present) QFile(folder_ + u'/' + name).open(QIODevice::WriteOnly);
    }

    QString editor_, folder_;
    // One entry per window shown, its rows joined by commas; an empty list therefore means that
    // nobody was asked.
    QStringList shown_;
    AddUDController::Choice answer_;
    AddUDController::SelectionWindow savedWindow_;
};

}  // namespace

TEST_F(AddUD, CandidatesAreTheStylesDictionariesOfTheWordsLanguageThatExist) {
    // Missing.udic is in the style but not among the files created, so it must drop out while the
    // order of the other two is kept.
    writeStyle({"Cardio.udic", "Missing.udic", "General.udic"}, {"Nihongo.sqlite"},
               {"Cardio.udic", "General.udic", "Nihongo.sqlite"});
    AddUDController controller;
    struct Case {
        const char* word;
        int style;
        QStringList candidates;
    } cases[] = {
        {"heart", 0, {folder_ + "/Cardio.udic", folder_ + "/General.udic"}},
        {"心臓", 0, {folder_ + "/Nihongo.sqlite"}},
        {"heart", 1, {}},
        {"", 0, {folder_ + "/Cardio.udic", folder_ + "/General.udic"}},
    };
    for (const Case& c : cases) {
        answer_ = {};
        controller.getActiveUserDicName(QString::fromUtf8(c.word), c.style);
        EXPECT_EQ(controller.udArray(), c.candidates) << c.word;
    }
    // The candidates are full paths, but a row shows the bare file name.
    EXPECT_EQ(controller.objectValue(1), QStringLiteral("General.udic"));

    // Only the first 1023 bytes are judged.
    EXPECT_FALSE(AddUDController::isJapaneseWord(QString(1023, u'a') + QString::fromUtf8("心")));
    // The character takes three bytes in UTF-8. After 1021 letters two of them still fall within
    // the first 1023 bytes, and that already counts as Japanese; after 1023 letters none do.
    EXPECT_TRUE(AddUDController::isJapaneseWord(QString(1021, u'a') + QString::fromUtf8("心")));
}

TEST_F(AddUD, OneCandidateIsSentWithoutAskingAndNoneAsAnEmptyName) {
    writeStyle({"Cardio.udic"}, {}, {"Cardio.udic"});
    AddUDController controller;
    EXPECT_TRUE(controller.addToUD(QStringLiteral("tachycardia"), 0));
    // The style has no Japanese dictionary, so there is no candidate; the word is sent all the
    // same, and events[1] below has an empty name.
    EXPECT_TRUE(controller.addToUD(QString::fromUtf8("頻脈"), 0));
    EXPECT_TRUE(controller.addToUD(QLatin1String(""), 0));
    EXPECT_TRUE(shown_.isEmpty());

    const platform::PlistArray events = recorded("Vizuzuruz", 3);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].stringAt("Class"), "misc");
    EXPECT_EQ(events[0].stringAt("ID"), "zRud");
    EXPECT_EQ(recordedText(events[0], "udQU"), "tachycardia");
    EXPECT_EQ(recordedText(events[0], "udNA"), "Cardio.udic");
    EXPECT_EQ(recordedText(events[1], "udQU"), "頻脈");
    EXPECT_EQ(recordedText(events[1], "udNA"), "");
    EXPECT_EQ(recordedText(events[2], "udQU"), "");
    EXPECT_EQ(recordedText(events[2], "udNA"), "Cardio.udic");
}

TEST_F(AddUD, SeveralCandidatesAskTheUser) {
    writeStyle({"Cardio.udic", "General.udic"}, {}, {"Cardio.udic", "General.udic"});
    AddUDController controller;

    answer_ = {AddUDController::kChoiceCancel, 0};
    EXPECT_FALSE(controller.addToUD(QStringLiteral("heart"), 0));
    answer_ = {AddUDController::kChoiceOK, 1};
    // The answer's row is an index into the candidates from 0, so row 1 is General.udic. This call
    // asks the user but sends nothing to the editor.
    EXPECT_EQ(controller.getActiveUserDicName(QStringLiteral("heart"), 0), folder_ + "/General.udic");
    EXPECT_TRUE(controller.addToUD(QStringLiteral("heart"), 0));
    // Three calls so far had two candidates, the cancelled one included, and each of them opened
    // the window with the same rows.
    EXPECT_EQ(shown_, QStringList(3, QStringLiteral("Cardio.udic,General.udic")));

    const platform::PlistArray events = recorded("Vizuzuruz");
    // Of the three calls just the last one sends; an event from the cancelled call would have been
    // recorded ahead of it.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(recordedText(events[0], "udNA"), "General.udic");

    // A null word, and a process without a style registry, send nothing.
    EXPECT_FALSE(controller.addToUD(QString(), 0));
    zelkoStyleTerminate();
    // No registry gives no value at all, which addToUD turns into false, whereas a style without
    // candidates still leads to an event with an empty name.
    EXPECT_EQ(controller.getActiveUserDicName(QStringLiteral("heart"), 0), std::nullopt);
    EXPECT_FALSE(controller.addToUD(QStringLiteral("heart"), 0));
    // The registry is started again because the base TearDown terminates it when this test made
    // the module.
    zelkoStyleInitialize();
    sendProbe("mUD8");
    const platform::PlistArray after = recorded("Vizuzuruz", 2);
    // The probe is sent last, so exactly two events with the probe second prove that neither
    // failed call reached the editor.
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[1].stringAt("ID"), "prob");
}
