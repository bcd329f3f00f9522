/*
 * Tests the Linux single-instance channel. The first `claim` on a folder takes a lock file there,
 * binds a `SOCK_SEQPACKET` socket and returns a channel. A later claim hands its parameters over
 * that socket, and they reach the first start's handler on the message thread. The fixture records
 * each delivery and whether it came on the message thread. `claimFromOtherStart` runs the second
 * claim on a worker while the test thread pumps the message loop, so the handler can be called
 * during the wait. Other tests write raw packets to check the wire format, or hold the lock with
 * `flock` to act as holders that are unreachable, silent or ending.
 */
#include "app/native/InstanceChannel_linux.h"

#include "XvfbSupport.h" // runMessageLoopUntil
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <atomic>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace testing_support;

namespace
{
    const juce::String appName ("QIRO KORVELA");

    /** Sends one raw packet to the channel's socket; the answer byte (1 accepted, 2 refused),
        0 when the connection was closed without one, or -1 when the socket could not be
        reached. */
    int sendRaw (const juce::File& socketFile, const std::string& packet)
    {
        // Sequenced packets keep message boundaries, so one `send` is one whole message. If
        // `socket` fails, `connect` fails too and the result stays -1.
        const auto s = ::socket (AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        // At most 107 bytes are copied, and the zeroed struct keeps the terminating zero. A longer
        // path is cut short, so the connect fails.
        socketFile.getFullPathName().toStdString().copy (address.sun_path, sizeof (address.sun_path) - 1);
        // Without a receive timeout, a channel that never answers would block this sender thread
        // forever; with it, `recv` returns -1 after five seconds.
        timeval fiveSeconds { 5, 0 };
        ::setsockopt (s, SOL_SOCKET, SO_RCVTIMEO, &fiveSeconds, sizeof (fiveSeconds));

        int result = -1;

        // A short or failed send counts as unreachable and leaves -1.
        if (::connect (s, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0
            && ::send (s, packet.data(), packet.size(), MSG_NOSIGNAL) == (ssize_t) packet.size())
        {
            char answer = 0;
            const auto n = ::recv (s, &answer, 1, 0);
            // One byte read gives the answer (1 or 2). Zero bytes means the peer closed without
            // answering. A timeout or error gives -1.
            result = n == 1 ? answer : (n == 0 ? 0 : -1);
        }

        ::close (s);
        return result;
    }
} // namespace

class InstanceChannelTest : public ::testing::Test
{
protected:
    // Creates the `MessageManager` that the message-thread check and `runMessageLoopUntil` rely
    // on. Declared first, so it is built before the other members and destroyed after them.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    TempFolder root;
    // Members are initialised in declaration order, so `root` already exists when `run` is made
    // inside it.
    juce::File folder = root.makeFolder ("run");
    juce::File socketFile = folder.getChildFile ("qiro-korvela.socket");
    juce::File lockFile = folder.getChildFile ("qiro-korvela.lock");

    std::vector<juce::String> received;
    // Stays true only if every handler call so far came on the message thread.
    bool allOnMessageThread = true;

    InstanceChannel::Handler recorder()
    {
        return [this] (const juce::String& parameters)
        {
            // Once any call arrives off the message thread this stays false for the rest of the
            // test.
            allOnMessageThread = allOnMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
            received.push_back (parameters);
        };
    }

    /** Claims from another thread, as a second process would, while this thread runs the
        message loop for the channel under test. */
    InstanceChannel::Claim claimFromOtherStart (const juce::File& where, const juce::String& parameters, int timeoutMs = 8000)
    {
        InstanceChannel::Claim result;
        std::atomic<bool> finished { false };
        // The second start passes an empty handler, since it is expected to hand over rather than
        // run. `finished` is atomic because the message-loop predicate polls it from this thread.
        std::thread other ([&] { result = InstanceChannel::claim (where, appName, parameters, {}, timeoutMs);
                                 finished = true; });
        // The extra 5000 ms lets the loop outlast the claim's own timeout, so the join below does
        // not wait on a thread still inside `claim`.
        runMessageLoopUntil ([&] { return finished.load(); }, timeoutMs + 5000);
        other.join();
        return result;
    }
};

TEST_F (InstanceChannelTest, FirstStartRunsAndASecondHandsItsParametersOver)
{
    // The running start's own parameters are not delivered to its handler; `received` later holds
    // only the second start's text.
    auto first = InstanceChannel::claim (folder, appName, "ignored", recorder());
    ASSERT_NE (first.channel, nullptr);
    EXPECT_EQ (first.outcome, InstanceChannel::Outcome::running);
    EXPECT_TRUE (socketFile.exists());

    const auto second = claimFromOtherStart (folder, "open \"my file.txt\"");

    EXPECT_EQ (second.outcome, InstanceChannel::Outcome::handedOver);
    EXPECT_EQ (second.channel, nullptr);
    EXPECT_EQ (received, std::vector<juce::String> { "open \"my file.txt\"" });
    EXPECT_TRUE (allOnMessageThread);

    // Dropping the channel must remove the socket and free the lock; the third claim proves the
    // lock part.
    first.channel.reset();
    EXPECT_FALSE (socketFile.exists()) << "the socket goes with the running instance";

    const auto third = InstanceChannel::claim (folder, appName, {}, {});
    EXPECT_NE (third.channel, nullptr) << "the lock is free again";
}

TEST_F (InstanceChannelTest, EachPrivateFolderHasItsOwnInstance)
{
    const auto otherFolder = root.makeFolder ("other-user");

    const auto mine = InstanceChannel::claim (folder, appName, {}, {});
    const auto theirs = InstanceChannel::claim (otherFolder, appName, {}, {});

    EXPECT_NE (mine.channel, nullptr);
    EXPECT_NE (theirs.channel, nullptr);
    EXPECT_EQ (theirs.outcome, InstanceChannel::Outcome::running);
}

TEST_F (InstanceChannelTest, AcceptsOnlyBoundedUtf8MessagesWithTheApplicationPrefix)
{
    const auto channel = InstanceChannel::claim (folder, appName, {}, recorder());
    ASSERT_NE (channel.channel, nullptr);

    // `longest` is exactly `maxMessageBytes` bytes: the 13-byte prefix plus `maxMessageBytes - 13`
    // fill bytes.
    const auto maxBytes = (size_t) InstanceChannel::maxMessageBytes;
    const std::string prefix = "QIRO KORVELA/";
    const std::string longest = prefix + std::string (maxBytes - prefix.size(), 'a');

    struct Case { const char* what; std::string packet; bool accepted; };
    // The prefix must match the name byte for byte, including case, and be followed by a slash.
    // The whole packet must be valid UTF-8 and no longer than `maxMessageBytes`.
    const std::vector<Case> cases {
        { "another application's name", "OTHER APP/x", false },
        { "the name in other case", "qiro korvela/x", false },
        { "the name without the slash", "QIRO KORVELA x", false },
        { "invalid UTF-8", prefix + "\xff\xfe", false },
        { "one byte too long", longest + "a", false },
        { "far too long", prefix + std::string (100000, 'b'), false },
        { "just the prefix", prefix, true },
        { "the longest message", longest, true },
        { "a plain message", prefix + "hello", true },
    };

    std::vector<juce::String> expected;
    std::vector<int> answers;
    std::atomic<bool> finished { false };

    // Sends from a worker, as in `claimFromOtherStart`, while this thread runs the message loop.
    // `answers` is written only here and read after the join.
    std::thread sender ([&]
    {
        for (const auto& c : cases)
            answers.push_back (sendRaw (socketFile, c.packet));

        finished = true;
    });

    runMessageLoopUntil ([&] { return finished.load(); }, 20000);
    sender.join();

    ASSERT_EQ (answers.size(), cases.size());

    for (size_t i = 0; i < cases.size(); ++i)
    {
        // A refused packet still gets answer 2, not a silent close (0).
        EXPECT_EQ (answers[i], cases[i].accepted ? 1 : 2) << cases[i].what << ": a refusal is answered too";

        if (cases[i].accepted)
            expected.push_back (juce::String::fromUTF8 (cases[i].packet.data() + prefix.size(), (int) (cases[i].packet.size() - prefix.size())));
    }

    EXPECT_EQ (received, expected);
}

TEST_F (InstanceChannelTest, OverlongParametersAreCutToFitTheBound)
{
    const auto first = InstanceChannel::claim (folder, appName, {}, recorder());
    ASSERT_NE (first.channel, nullptr);

    // "é" is two bytes in UTF-8, so 10000 of them take 20000 bytes, well over the bound.
    const auto parameters = juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa9"), 10000);
    const auto second = claimFromOtherStart (folder, parameters);

    EXPECT_EQ (second.outcome, InstanceChannel::Outcome::handedOver);
    ASSERT_EQ (received.size(), 1u);
    EXPECT_TRUE (parameters.startsWith (received[0]));

    // The prefix is added back so the length is compared as it went over the socket.
    const auto bytes = (int) (appName + "/" + received[0]).getNumBytesAsUTF8();
    EXPECT_LE (bytes, InstanceChannel::maxMessageBytes);
    // A cut on whole two-byte characters leaves the message at `maxMessageBytes` or one byte under
    // it. The one-byte case occurs when the room after the prefix is odd.
    EXPECT_GT (bytes, InstanceChannel::maxMessageBytes - 2) << "cut at the last whole character that fits";
}

TEST_F (InstanceChannelTest, SocketLeftByAnEndedInstanceIsReplaced)
{
    // A plain file where the socket belongs: `claim` must replace it rather than fail to bind.
    socketFile.replaceWithText ("left behind");

    const auto first = InstanceChannel::claim (folder, appName, {}, recorder());
    ASSERT_NE (first.channel, nullptr);

    const auto second = claimFromOtherStart (folder, "again");
    EXPECT_EQ (second.outcome, InstanceChannel::Outcome::handedOver);
    EXPECT_EQ (received, std::vector<juce::String> { "again" });
}

TEST_F (InstanceChannelTest, RunningInstancePutsItsSocketBackWhenItIsGone)
{
    const auto first = InstanceChannel::claim (folder, appName, {}, recorder());
    ASSERT_NE (first.channel, nullptr);

    // Removed (a cleaner of temporary folders), or replaced by something else. (The
    // framework's deleteFile takes a socket for a folder.)
    const auto removeSocket = [&] { ASSERT_EQ (::unlink (socketFile.getFullPathName().toRawUTF8()), 0); };

    // Two rounds: the socket simply removed, and the socket removed with a regular file put in its
    // place. Each time the next start must still reach the running instance.
    for (const auto& takeAway : std::vector<std::function<void()>> { removeSocket, [&] { removeSocket(); socketFile.replaceWithText ("x"); } })
    {
        // Cleared so each round checks only its own delivery.
        received.clear();
        takeAway();

        const auto second = claimFromOtherStart (folder, "after");
        EXPECT_EQ (second.outcome, InstanceChannel::Outcome::handedOver);
        EXPECT_EQ (received, std::vector<juce::String> { "after" });
    }
}

TEST_F (InstanceChannelTest, FolderTooLongForASocketAddressStillHoldsTheInstance)
{
    // 130 characters and more: a socket address has room for 107 bytes.
    const auto longFolder = root.makeFolder (juce::String::repeatedString ("long", 33));
    // Guards the premise: the full path must be longer than a socket address can hold, or the test
    // would not exercise this case.
    ASSERT_GT (longFolder.getFullPathName().length(), 130);

    const auto first = InstanceChannel::claim (longFolder, appName, {}, recorder());
    ASSERT_EQ (first.outcome, InstanceChannel::Outcome::running);
    EXPECT_TRUE (longFolder.getChildFile ("qiro-korvela.socket").exists()) << "the socket is in the folder itself";

    const auto second = claimFromOtherStart (longFolder, "through the long folder");
    EXPECT_EQ (second.outcome, InstanceChannel::Outcome::handedOver);
    EXPECT_EQ (received, std::vector<juce::String> { "through the long folder" });
}

namespace
{
    // Measures CPU time of the calling thread only, so time spent blocked does not count. A
    // one-second blocking wait costs near zero; a busy loop would cost close to a second.
    double threadProcessorSeconds()
    {
        timespec t {};
        ::clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
    }
} // namespace

TEST_F (InstanceChannelTest, StartRunsOnItsOwnWhenTheHolderCannotBeReachedAndWaitsWithoutSpinning)
{
    // `flock` locks belong to the open file description, so this separate open conflicts with
    // `claim`'s own open even within one process.
    const auto held = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ (::flock (held, LOCK_EX | LOCK_NB), 0);

    // A holder without a socket, and one whose socket takes the message but never answers.
    for (const auto listening : { false, true })
    {
        SCOPED_TRACE (listening ? "never answers" : "no socket");
        // Created in both rounds but bound only when listening. Bound with a backlog and never
        // accepted, connects succeed and the message is queued, but no answer comes.
        const auto listener = ::socket (AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);

        if (listening)
        {
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            socketFile.getFullPathName().toStdString().copy (address.sun_path, sizeof (address.sun_path) - 1);
            ASSERT_EQ (::bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);
            ASSERT_EQ (::listen (listener, 8), 0);
        }

        const auto before = threadProcessorSeconds();
        // A one-second limit; the expected outcome is `unreachable` with no channel in both
        // rounds.
        const auto start = InstanceChannel::claim (folder, appName, {}, {}, 1000);
        const auto spent = threadProcessorSeconds() - before;

        EXPECT_EQ (start.outcome, InstanceChannel::Outcome::unreachable);
        EXPECT_EQ (start.channel, nullptr);
        // 0.25 s of CPU across a one-second wait allows for setup but not for retrying in a loop.
        EXPECT_LT (spent, 0.25) << "a second of waiting, not of trying";

        ::close (listener);
        ::unlink (socketFile.getFullPathName().toRawUTF8());
    }

    ::close (held);
}

TEST_F (InstanceChannelTest, StartStopsWaitingWhenItIsAskedTo)
{
    const auto held = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ (::flock (held, LOCK_EX | LOCK_NB), 0);

    int asked = 0;
    // The stop check answers yes on its fourth call. The 60-second limit shows that the stop, not
    // the timeout, ends the wait.
    const auto start = InstanceChannel::claim (folder, appName, {}, {}, 60000, [&] { return ++asked > 3; });

    EXPECT_EQ (start.outcome, InstanceChannel::Outcome::abandoned);
    EXPECT_EQ (asked, 4) << "asked while it waits, and it stops at the first yes";
    ::close (held);
}

TEST_F (InstanceChannelTest, StartTakesOverWhenTheHolderEndsWhileItWaits)
{
    const auto held = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ (::flock (held, LOCK_EX | LOCK_NB), 0);

    // The holder is ending: it takes the start's connection (so the start is waiting for it),
    // then lets its lock go and closes the connection unanswered.
    const auto listener = ::socket (AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    socketFile.getFullPathName().toStdString().copy (address.sun_path, sizeof (address.sun_path) - 1);
    ASSERT_EQ (::bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);
    ASSERT_EQ (::listen (listener, 8), 0);

    // `accept4` blocks until the start connects. The lock is released before the connection is
    // closed, so by the time the start sees the close, the lock is already free.
    std::thread holderEnds ([held, listener]
    {
        const auto connection = ::accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC);
        ::close (held);
        ::close (connection);
        ::close (listener);
    });

    // The expected outcome is `running` with a channel, reached long before the 60-second limit.
    const auto start = InstanceChannel::claim (folder, appName, {}, {}, 60000);
    holderEnds.join();

    EXPECT_EQ (start.outcome, InstanceChannel::Outcome::running);
    EXPECT_NE (start.channel, nullptr);
}

TEST_F (InstanceChannelTest, UnusableFolderLetsTheStartRunOnItsOwn)
{
    // A folder in place of the socket: it cannot be removed, so nothing can be bound there.
    root.makeFolder ("unbindable/qiro-korvela.socket/in the way");

    // Three unusable places: a default-constructed `File`, a folder that does not exist, and one
    // whose socket path is blocked by a non-empty folder.
    const std::vector<std::pair<const char*, juce::File>> folders {
        { "no folder", juce::File() },
        { "missing folder", root / "missing" },
        { "socket that cannot be bound", root / "unbindable" },
    };

    for (const auto& [what, where] : folders)
    {
        const auto start = InstanceChannel::claim (where, appName, {}, {});
        EXPECT_EQ (start.channel, nullptr) << what;
        EXPECT_EQ (start.outcome, InstanceChannel::Outcome::alone) << what;

        // Whatever lock the start took is free again: later starts do not wait for it.
        const auto lock = ::open (where.getChildFile ("qiro-korvela.lock").getFullPathName().toRawUTF8(), O_RDWR | O_CLOEXEC);
        EXPECT_TRUE (lock < 0 || ::flock (lock, LOCK_EX | LOCK_NB) == 0) << what;
        if (lock >= 0) ::close (lock);
    }
}
