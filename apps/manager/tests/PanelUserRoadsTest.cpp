// The manager as a user meets it: a style edit while the translation service is slow (the
// window goes on at once, the upload follows off the main thread), and its windows in Japanese.
#include "apps/manager/tests/StyleTestSupport.h"

#include "apps/manager/core/ZManagerController.h"
#include "apps/manager/core/techDicController.h"
#include "apps/manager/views/TechDicWindow.h"
#include "apps/manager/views/ZManagerWindow.h"

#include "platform/appkit/QtTranslations.h"
#include "platform/testing/support/WindowPictures.h"
#include "platform/testing/support/WindowTexts.h"

#include "platform/testing/support/SpinUntil.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace manager;

namespace {

// A service whose upload waits until the test lets it go.
class HeldService : public mgtest::ScriptedStyleService {
public:
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        bool uploading = false;
        bool released = false;
        bool finished = false;
    };
    HeldService(std::shared_ptr<State> state, std::shared_ptr<Gate> gate)
        : ScriptedStyleService(std::move(state)), gate_(std::move(gate)) {}

    bool sendRegistStyle(const platform::PlistArray& styles, const platform::PlistArray& relation,
                         std::string& update) override {
        std::unique_lock lock(gate_->mutex);
        gate_->uploading = true;
        gate_->changed.notify_all();
        // Held until released; a storage that waited for us here would be let go only after
        // this bound, and the test would see the upload finished before the edit returned.
        gate_->changed.wait_for(lock, std::chrono::seconds(20), [this] { return gate_->released; });
        gate_->finished = true;
        lock.unlock();
        return ScriptedStyleService::sendRegistStyle(styles, relation, update);
    }

private:
    std::shared_ptr<Gate> gate_;
};

class PanelUserRoads : public mgtest::StyleFixture {
protected:
    void SetUp() override {
        mgtest::application();  // the answers come through its event loop
        StyleFixture::SetUp();
    }
};

TEST_F(PanelUserRoads, AStyleEditReturnsWhileTheServiceIsStillBusy) {
    service->reachable = true;
    auto gate = std::make_shared<HeldService::Gate>();
    StyleStorage storage(defaults, mgtest::resources({}), files, std::make_unique<HeldService>(service, gate));
    storage.loadUserInfor();
    storage.setAwakeFlag(false);
    platform::PlistValue style = *storage.getStyleAtIndex(1);
    style["EJ"]["Opt1"] = platform::PlistValue(1);

    ASSERT_TRUE(storage.setStyle(1, style));
    {
        // The edit is written and back before the service has answered.
        std::lock_guard lock(gate->mutex);
        EXPECT_FALSE(gate->finished);
    }
    EXPECT_EQ(userFile()["Style"].array()[1]["EJ"].integerAt("Opt1"), 1);
    {
        std::unique_lock lock(gate->mutex);
        ASSERT_TRUE(gate->changed.wait_for(lock, std::chrono::seconds(20), [&] { return gate->uploading; }));
        gate->released = true;
    }
    gate->changed.notify_all();

    // The service's time arrives on the main thread once the upload is through.
    ASSERT_TRUE(testsupport::spinUntil([&] { return defaults.value(kLastUpdate) != nullptr; }, 20000));
    EXPECT_EQ(defaults.string(kLastUpdate), "2026-12-12 10:00:00");
    ASSERT_EQ(service->uploads.size(), 1u);
    EXPECT_EQ(service->uploads[0][1]["EJ"].integerAt("Opt1"), 1);
}

TEST_F(PanelUserRoads, OnlyTheNewestOfQueuedUploadsGoesOutAndTheEndWaitsForIt) {
    service->reachable = true;
    auto gate = std::make_shared<HeldService::Gate>();
    {
        StyleStorage storage(defaults, mgtest::resources({}), files, std::make_unique<HeldService>(service, gate));
        storage.loadUserInfor();
        storage.setAwakeFlag(false);
        ASSERT_TRUE(storage.setSelection("ZM", 1));
        {
            std::unique_lock lock(gate->mutex);
            ASSERT_TRUE(gate->changed.wait_for(lock, std::chrono::seconds(20), [&] { return gate->uploading; }));
        }
        // Two more edits while the first upload is held: only the last of them is sent.
        ASSERT_TRUE(storage.setSelection("ZM", 2));
        ASSERT_TRUE(storage.setSelection("ZM", 3));
        {
            std::lock_guard lock(gate->mutex);
            gate->released = true;
        }
        gate->changed.notify_all();
    }
    // The storage has gone: what was handed to the service had been done by then.
    ASSERT_EQ(service->uploads.size(), 2u);
    EXPECT_EQ(defaults.string(kLastUpdate), "2026-12-12 10:00:00");
}

TEST_F(PanelUserRoads, TheManagersWindowsSpeakJapanese) {
    static const QRegularExpression allowed(QStringLiteral(
        "^(OrvantideManager|OrvantideMenu|Orvantide|OrvantidePowerPoint|Office|Word|Excel|PowerPoint|Outlook|Entourage|"
        "Mail|Microsoft|Safari|Pelmark|Tavrun|Quernel|Vizuzuruz|Exemplon|Medical|English|Japanese|Abbreviations|OK|"
        "Web|General|Medicine|Clinical|Cardiology|jtd|jud|ZRet|Notes|Ward|Fresh|Zelko|Scripts|Common)$"));
    // Qt's own buttons speak as the program's do.
    ASSERT_TRUE(appkit::installQtJapaneseTranslations(mgtest::application()));
    appkit::AppDefaults managerDefaults(QStringLiteral("jp.orvantide.ManagerJapanese"));
    ZManagerController controller(managerDefaults, QString::fromLatin1(kZelkoMedicalPathPlist));
    ZManagerWindow window(controller, mgtest::resources());
    window.awakeFromNib();
    window.show();
    QStringList english;
    for (int tag : {0, 1, 2, 3}) {
        window.selectToolbarAction(tag);
        english << testsupport::englishTexts(&window, allowed);
        EXPECT_FALSE(testsupport::saveWindowPicture(window, "manager-ja-pane-" + std::to_string(tag)).empty());
    }
    techDicController model(mgtest::resources());
    model.setNotSelectedArray({"Clinical Medicine.ZRet", "Cardiology.jtd"}, 0);
    TechDicWindow list(model, mgtest::resources());
    list.prepare(false, 1);
    list.show();
    english << testsupport::englishTexts(&list, allowed);
    english.removeDuplicates();
    EXPECT_TRUE(english.isEmpty()) << english.join("\n").toStdString();
}

}  // namespace
