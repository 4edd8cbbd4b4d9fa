// The English-to-Japanese side of the dictionary editor's controller: it launches the user
// dictionary module and does everything with those dictionaries through the module's seven
// events, each sent with a bounded wait for its reply.
//
// The module is started without waiting for it: the window stays usable while it comes up,
// and an exchange asked for meanwhile answers kModuleStarting at once. The module's state
// (stateChanged) tells the controller when to do what it put off. A module that ends under the
// editor is started again the same way.
#pragma once

#include "framework/protocols/EJRecords.h"

#include "framework/services/QkcTypes.h"
#include "platform/messaging/AppleEvent.h"

#include <QByteArray>
#include <QString>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace vizuzuruz {

class UDEItemEBase;

class UDEModuleClient {
public:
    UDEModuleClient();

    // Down: not started (or ended); Starting: launched, not yet answering; Ready: answers;
    // Failed: could not be launched, or did not come up within the launch polling's time.
    enum class State { Down, Starting, Ready, Failed };
    State state() const { return state_; }
    // What an exchange answers while the module is coming up.
    static constexpr int kModuleStarting = -30001;

    // Launches the module named by the path registry (ModulePath/PathUEModule) without waiting
    // for it; nothing when it is starting already or ready.
    void start();
    // Or talk to a module that already runs.
    void setModuleProcess(pid_t pid);
    // After every change of state().
    std::function<void()> stateChanged;
    // How often a starting module is looked for.
    std::chrono::milliseconds lookInterval{50};

    // Makes the path the module's dictionary ('uwCH'); the same path again sends nothing.
    bool openUserDict(const QString& path);
    // 'uwNM'; 0 on failure.
    int numberUser();
    // 'uwRE': reads the entry into the record of its kind; its code, -1 on failure.
    int readEtoJData(int index);
    // 'uwWR' of the record of currentTag's kind; loc -1 adds. 0 when the module took it, -1
    // when no module could be reached, so that the editor keeps the entry and says so.
    short addEtoJData(int loc);
    // 'uwDE'; the module's answer, -1 when none came.
    short removeEtoJData(int loc);
    // 'uwVY' / 'uwJY': the number of candidates and their block; nothing without a list.
    struct Candidates {
        int count = 0;
        QByteArray block;
    };
    std::optional<Candidates> eVerbKakokei(const QString& translation);
    std::optional<Candidates> eAdjYakugo(const QString& translation);

    // Answers the pane's translation notes ("noteVerbKakokei", "noteAdjYakugo",
    // "notePrePhraseYakugo") with the module's candidates in its pop-up; a reply without a
    // list leaves the pop-up as it was.
    void bindCandidates(UDEItemEBase& pane);

    // The record of a code's kind (codes 2 and 6 share one, as do 3 and 5).
    QByteArray& recordOf(int code);

    ProcessSerialNumber psnUserEtoJ{};
    std::optional<QString> currentDict;
    QByteArray user35Noun, user35Verb, user35Adj, user35Adv, user35Prepos;
    int currentTag = 0;
    // The bound of every exchange with the module.
    int timeoutMs = 10000;
    // How the last exchange went (messaging::kNoErr when the module answered).
    int lastStatus = 0;

private:
    // An exchange; while the module is not ready it is not tried (kModuleStarting, and the
    // module is started when it is not), and one that has ended meanwhile is started again.
    int send(messaging::FourCC id, const messaging::AppleEvent& event, messaging::AppleEvent* reply);
    int sendOnce(messaging::FourCC id, const messaging::AppleEvent& event, messaging::AppleEvent* reply);
    void setState(State state);
    bool findRunning();
    bool launch();
    void lookForModule();
    std::optional<Candidates> candidates(messaging::FourCC id, const QString& translation);

    State state_ = State::Down;
    QString modulePath_;
    messaging::FourCC moduleCreator_ = 0;
    int relaunches_ = 0;
    std::chrono::steady_clock::time_point startDeadline_;
    std::unique_ptr<QTimer> look_;
};

}  // namespace vizuzuruz
