// The virtual backend: its clock, the order of things due at one instant, block timing, the
// stall message and the script's conditions.
#include "platform/virtual/virtual_backend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::virt {
namespace {

// Exercises the virtual backend through its host, window, wave-out device, tone player and script,
// and moves the virtual clock only through Sleep and WaitMessage so that every expected time is
// exact. Small helpers build a message, drain the queue, wait for one message and draw a row of
// text at 16 pixels per row. The tests check block durations and the order in which blocks come
// back. They also check the fixed order of events due at one instant, and how script steps wait
// for time, sound, idleness or screen text. Finally they check Run's stall and exit reports, and
// how the window maps text runs onto cells.
Message Kind(MessageKind kind, uint32_t wparam = 0) {
    Message m;
    m.kind = kind;
    m.wparam = wparam;
    return m;
}

// Takes every queued message.
std::vector<Message> Drain(VirtualHost& host) {
    // The loop stops at the first Peek that finds nothing, so only messages already there, or made
    // due by the Peek itself, are taken.
    std::vector<Message> out;
    Message m;
    while (host.Peek(m))
        out.push_back(m);
    return out;
}

// Waits for one message and takes it.
Message Next(VirtualHost& host) {
    // With an empty queue, WaitMessage moves the clock to the next due event, so the Peek after it
    // is expected to succeed.
    host.WaitMessage();
    Message m;
    EXPECT_TRUE(host.Peek(m));
    return m;
}

void DrawRow(VirtualWindow& w, int row, const std::string& text) {
    // y = row * 16 puts the run in that row under the window's default font, as the stall report's
    // rows 0 and 2 show.
    w.DrawText(0, row * 16, text.data(), text.size(), Rgb{255, 255, 255}, Rgb{});
}

TEST(VirtualClock, MovesOnlyWhenTheProgramSleepsOrWaits) {
    VirtualBackend vb;
    VirtualHost& host = vb.Host();
    EXPECT_EQ(host.TickCount(), 0u);
    host.Sleep(250);
    // Sleep(0) leaves the clock where it is: 250 + 0 = 250 ms.
    host.Sleep(0);
    EXPECT_EQ(host.TickCount(), 250u);
    // The counter reads a million counts per millisecond here: 250 ms gives 250 000 000.
    EXPECT_EQ(host.PerformanceCounter(), 250u * 1000000);

    // A message already there ends the wait at once.
    host.Post(Kind(MessageKind::Wake, kWakeStopSpeech));
    host.WaitMessage();
    // The clock stays at 250 ms because the queue was not empty.
    EXPECT_EQ(vb.NowMs(), 250u);
    EXPECT_EQ(Next(host).wparam, kWakeStopSpeech);
}

TEST(VirtualClock, LocalTimeRunsFromItsStartAndWrapsAtMidnight) {
    VirtualBackend vb;
    vb.Host().SetLocalTimeAtStart(LocalTime{23, 59, 59, 900});
    vb.Host().Sleep(1234);
    LocalTime t = vb.Host().Now();
    // 23:59:59.900 plus 1234 ms is 24:00:01.134, which wraps to 00:00:01.134.
    EXPECT_EQ(t.hour, 0);
    EXPECT_EQ(t.minute, 0);
    EXPECT_EQ(t.second, 1);
    EXPECT_EQ(t.millisecond, 134);
}

// One expected BlockDurationUs result: the format, a length in bytes and the duration in
// microseconds.
struct BlockCase {
    WaveFormat format;
    uint32_t length;
    uint64_t durationUs;
};

TEST(VirtualWaveOut, BlocksLastExactlyTheirDuration) {
    // Bytes per second are rate x channels x bytes per sample. 16-bit stereo at 11025 Hz gives
    // 44100, so 44100 bytes last one second. 16-bit mono at 22050 Hz also gives 44100, so 441
    // bytes last 10 000 us.
    const BlockCase cases[] = {
        {{11025, 8, 1}, 11025, 1000000},  {{11025, 8, 1}, 256, 23220},  // 23 219.95 us, rounded up
        {{11025, 16, 2}, 44100, 1000000}, {{16537, 8, 1}, 16537, 1000000},
        {{22050, 16, 1}, 441, 10000},
    };
    for (const BlockCase& c : cases) {
        EXPECT_EQ(BlockDurationUs(c.format, c.length), c.durationUs)
            << c.format.rate << " Hz, " << c.format.bits << " bits, " << c.length << " bytes";
    }
}

TEST(VirtualWaveOut, QueuedBlocksPlayOneAfterAnotherAndComeBackInOrder) {
    VirtualBackend vb;
    VirtualWaveOut& device = vb.WaveOut();
    ASSERT_EQ(device.Open(WaveFormat{11025, 8, 1}), kMmNoError);
    std::vector<uint8_t> second_of_sound(11025, 0x80);
    std::vector<uint8_t> fifth_of_sound(2205, 0x80);
    // Starting at 40 ms puts the one-second block at 40..1040 ms. The 2205-byte block, a fifth of
    // a second, follows at 1040..1240 ms.
    vb.Host().Sleep(40);
    ASSERT_EQ(device.Write(1, second_of_sound.data(), 11025), kMmNoError);
    ASSERT_EQ(device.Write(2, fifth_of_sound.data(), 2205), kMmNoError);
    // A block that is still queued cannot be unprepared.
    EXPECT_EQ(device.Unprepare(1), kWaveStillPlaying);

    Message m = Next(vb.Host());
    EXPECT_EQ(m.kind, MessageKind::WaveDone);
    EXPECT_EQ(m.wparam, 1u);
    // WaitMessage jumped the clock straight to the end of block 1.
    EXPECT_EQ(vb.NowMs(), 1040u);
    EXPECT_EQ(device.Unprepare(1), kMmNoError);
    m = Next(vb.Host());
    EXPECT_EQ(m.wparam, 2u);
    EXPECT_EQ(vb.NowMs(), 1240u);

    ASSERT_EQ(device.Blocks().size(), 2u);
    EXPECT_EQ(device.Blocks()[0].startMs, 40u);
    EXPECT_EQ(device.Blocks()[1].startMs, 1040u);
    EXPECT_EQ(device.Blocks()[1].endMs, 1240u);
    EXPECT_FALSE(device.Blocks()[1].cut);
    // PlayedMs sums the played parts: 1000 + 200 = 1200 ms.
    EXPECT_EQ(device.PlayedMs(), 1200u);
}

TEST(VirtualWaveOut, ResetGivesBackEveryBlockAtOnceAndCutsThePlayingOne) {
    VirtualBackend vb;
    VirtualWaveOut& device = vb.WaveOut();
    ASSERT_EQ(device.Open(WaveFormat{11025, 8, 1}), kMmNoError);
    std::vector<uint8_t> sound(11025, 0x80);
    // The two one-second blocks are queued at 0..1000 and 1000..2000 ms, and the reset comes at
    // 300 ms.
    device.Write(3, sound.data(), 11025);
    device.Write(4, sound.data(), 11025);
    vb.Host().Sleep(300);
    device.Reset();

    std::vector<Message> back = Drain(vb.Host());
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].wparam, 3u);
    EXPECT_EQ(back[1].wparam, 4u);
    EXPECT_TRUE(device.Blocks()[0].cut);
    EXPECT_EQ(device.Blocks()[0].endMs, 300u);
    EXPECT_TRUE(device.Blocks()[1].cut);
    // The second block had not started, so its start is pulled to the cut time and it lasts
    // nothing.
    EXPECT_EQ(device.Blocks()[1].startMs, device.Blocks()[1].endMs);
    // Only the 300 ms before the reset count as played.
    EXPECT_EQ(device.PlayedMs(), 300u);
    EXPECT_FALSE(device.IsPlaying());
    EXPECT_EQ(device.Unprepare(3), kMmNoError);

    // Nothing is left due: the blocks do not come back a second time.
    vb.Host().Sleep(5000);
    EXPECT_TRUE(Drain(vb.Host()).empty());
}

TEST(VirtualWaveOut, OpeningFailuresAndMisuseAnswerWithCodes) {
    VirtualBackend vb;
    VirtualWaveOut& device = vb.WaveOut();
    uint8_t byte = 0x80;
    // A write before any successful Open is refused.
    EXPECT_EQ(device.Write(1, &byte, 1), kMmInvalidHandle);
    // The next two opens fail with the given code, and each one still counts as an attempt.
    device.FailOpen(kMmAllocated, 2);
    EXPECT_EQ(device.Open(WaveFormat{}), kMmAllocated);
    EXPECT_EQ(device.Open(WaveFormat{}), kMmAllocated);
    EXPECT_EQ(device.Open(WaveFormat{22050, 16, 2}), kMmNoError);
    EXPECT_EQ(device.Format(), (WaveFormat{22050, 16, 2}));
    EXPECT_EQ(device.Open(WaveFormat{}), kMmAllocated);  // still open
    // All four calls count as attempts, but only the third opened the device.
    EXPECT_EQ(device.OpenAttempts(), 4);
    EXPECT_EQ(device.Opens(), 1);
    device.FailUnprepare(kMmNoMem);
    EXPECT_EQ(device.Unprepare(1), kMmNoMem);
}

TEST(VirtualWaveOut, CloseCutsQueuedBlocksWithoutGivingThemBack) {
    VirtualBackend vb;
    VirtualWaveOut& device = vb.WaveOut();
    device.Open(WaveFormat{11025, 8, 1});
    std::vector<uint8_t> sound(11025, 0x80);
    device.Write(1, sound.data(), 11025);
    vb.Host().Sleep(100);
    // Close at 100 ms cuts the one-second block. Unlike Reset, it posts no WaveDone, so nothing
    // arrives even after the block's end time has passed.
    device.Close();
    EXPECT_FALSE(device.IsOpen());
    EXPECT_TRUE(device.Blocks()[0].cut);
    vb.Host().Sleep(2000);
    EXPECT_TRUE(Drain(vb.Host()).empty());
}

TEST(VirtualBackendOrder, ThingsDueAtOneInstantComeInAFixedOrder) {
    VirtualBackend vb;
    // At 1000 Hz, 8-bit mono, one byte lasts one millisecond, so the 100 bytes end exactly at 100
    // ms.
    vb.WaveOut().Open(WaveFormat{1000, 8, 1});
    std::vector<uint8_t> tenth(100, 0x80);
    vb.ScheduleAt(100, [&vb] { vb.Host().Post(Kind(MessageKind::Wake, kWakeServer)); });
    vb.Script().AtMs(100).Char('k');
    vb.WaveOut().Write(2, tenth.data(), 100);  // ends at 100 ms

    // All three events are due at 100 ms. They come back as WaveDone, then the callback's Wake,
    // then the script's Char, which is not the order in which they were set up.
    vb.Host().WaitMessage();
    EXPECT_EQ(vb.NowMs(), 100u);
    std::vector<Message> all = Drain(vb.Host());
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].kind, MessageKind::WaveDone);
    EXPECT_EQ(all[1].kind, MessageKind::Wake);
    EXPECT_EQ(all[2].kind, MessageKind::Char);
}

TEST(VirtualBackendOrder, ASleepPassesThingsDueInTimeOrder) {
    VirtualBackend vb;
    std::vector<int> order;
    vb.ScheduleAt(30, [&] { order.push_back(30); });
    vb.ScheduleAt(10, [&] { order.push_back(10); });
    // Pushing TickCount shows that each callback runs with the clock at its own due time, 20 here,
    // not at the end of the sleep.
    vb.ScheduleAt(20, [&] { order.push_back(vb.Host().TickCount()); });
    // This one is due after the 100 ms sleep ends, so it does not run.
    vb.ScheduleAt(500, [&] { order.push_back(500); });
    vb.Host().Sleep(100);
    EXPECT_EQ(order, (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(vb.NowMs(), 100u);
}

TEST(VirtualScript, IdleStepsWaitUntilSoundHasEnded) {
    VirtualBackend vb;
    vb.WaveOut().Open(WaveFormat{11025, 8, 1});
    std::vector<uint8_t> half(5512, 0x80);
    // 5512 bytes at 11025 bytes per second last 499 955 us, rounded up, which reads as 499 ms.
    vb.WaveOut().Write(1, half.data(), 5512);
    // These key steps have no timing, so they wait for the program to be idle, and the playing
    // block keeps it busy until the block comes back.
    vb.Script().Key(vk::kEscape).Key(vk::kReturn);

    EXPECT_EQ(Next(vb.Host()).kind, MessageKind::WaveDone);
    EXPECT_EQ(vb.NowMs(), 499u);
    Message m = Next(vb.Host());
    EXPECT_EQ(m.kind, MessageKind::KeyDown);
    EXPECT_EQ(m.wparam, vk::kEscape);
    // The second key waits until the program is idle again: not while the first is queued.
    std::vector<Message> rest = Drain(vb.Host());
    ASSERT_EQ(rest.size(), 2u);
    EXPECT_EQ(rest[0].kind, MessageKind::Char);
    // Escape's Char carries 27.
    EXPECT_EQ(rest[0].wparam, 27u);
    EXPECT_EQ(rest[1].kind, MessageKind::KeyUp);
    // Return comes only after the queue has been emptied and the program waits again.
    EXPECT_EQ(Next(vb.Host()).wparam, vk::kReturn);
    EXPECT_EQ(vb.StepsLeft(), 0u);
}

TEST(VirtualScript, ScreenStepFiresAtTheFirstPeekAfterTheTextIsShown) {
    VirtualBackend vb;
    VirtualWindow& w = vb.Window();
    w.Create("t", Size{648, 428}, SizeLimits{});
    // The step's text is written in UTF-8 while the drawn run below is single-byte, and the match
    // still succeeds.
    vb.Script().WhenScreenShows("Olá, você").Char('s');
    Message m;
    // The text is not on screen yet, so Peek finds nothing and the step stays pending.
    EXPECT_FALSE(vb.Host().Peek(m));
    DrawRow(w, 3, "Ol\xE1, voc\xEA joga?");  // Windows-1252
    // The step fires inside this Peek, which then returns its Char.
    ASSERT_TRUE(vb.Host().Peek(m));
    EXPECT_EQ(m.wparam, static_cast<uint32_t>('s'));
}

TEST(VirtualScript, TimedStepsCountFromTheStepBefore) {
    VirtualBackend vb;
    // AfterMs counts from the moment the step before fired: 'a' comes at 100 ms and 'b' at 100 +
    // 50 = 150 ms.
    vb.Script().AtMs(100).Char('a').AfterMs(50).Char('b').WhenIdle().Char('c').AfterMs(0).Char('d');
    EXPECT_EQ(Next(vb.Host()).wparam, static_cast<uint32_t>('a'));
    EXPECT_EQ(vb.NowMs(), 100u);
    // Sleeping to 120 ms does not shift 'b'; the next wait jumps to 150.
    vb.Host().Sleep(20);
    EXPECT_EQ(Next(vb.Host()).wparam, static_cast<uint32_t>('b'));
    EXPECT_EQ(vb.NowMs(), 150u);
    // The idle step and the step due at once after it come together.
    vb.Host().WaitMessage();
    std::vector<Message> both = Drain(vb.Host());
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].wparam, static_cast<uint32_t>('c'));
    EXPECT_EQ(both[1].wparam, static_cast<uint32_t>('d'));
    // No time passed: the idle step fired at 150 ms and AfterMs(0) made 'd' due at that same
    // instant.
    EXPECT_EQ(vb.NowMs(), 150u);
}

TEST(VirtualScript, SoundStepFiresAfterThatMuchSound) {
    VirtualBackend vb;
    vb.WaveOut().Open(WaveFormat{1000, 8, 1});
    std::vector<uint8_t> sound(400, 0x80);
    vb.Host().Sleep(1000);  // silence counts for nothing
    vb.Script().AfterSoundMs(500).Char('x');
    vb.WaveOut().Write(1, sound.data(), 400);
    EXPECT_EQ(Next(vb.Host()).kind, MessageKind::WaveDone);  // 400 ms of sound, not yet
    // The 700 ms of silence, from 1400 to 2100 ms, add nothing.
    vb.Host().Sleep(700);
    vb.WaveOut().Write(2, sound.data(), 400);
    Message m = Next(vb.Host());
    EXPECT_EQ(m.kind, MessageKind::Char);
    // The step needs 500 ms of sound. The first block gave 400 ms (1000..1400), and the second
    // block, started at 2100, supplies the missing 100. So 'x' comes at 2200 ms, ahead of that
    // block's WaveDone at 2500.
    EXPECT_EQ(vb.NowMs(), 2100u + 100u);
}

TEST(VirtualScript, IdleOrAfterStepWaitsForTheProgramButNotForEver) {
    VirtualBackend vb;
    // Each step fires when the program is idle or after 1000 ms, whichever comes first.
    vb.Script().WhenIdleOrAfterMs(1000).Char('a').WhenIdleOrAfterMs(1000).Char('b');
    vb.Host().Sleep(300);
    EXPECT_EQ(Next(vb.Host()).wparam, static_cast<uint32_t>('a'));  // idle: at once
    EXPECT_EQ(vb.NowMs(), 300u);
    // Five seconds of sound keep the program busy; the next key comes after 1000 ms anyway.
    vb.WaveOut().Open(WaveFormat{1000, 8, 1});
    std::vector<uint8_t> sound(5000, 0x80);
    vb.WaveOut().Write(1, sound.data(), 5000);
    Message m = Next(vb.Host());
    EXPECT_EQ(m.kind, MessageKind::Char);
    EXPECT_EQ(m.wparam, static_cast<uint32_t>('b'));
    // 'b' comes 1000 ms after 300, at 1300 ms, although the sound would keep the program busy
    // until 5300 ms.
    EXPECT_EQ(vb.NowMs(), 1300u);
}

// One key with its modifiers, the message kinds a keyboard sends for it in order, and the byte of
// its Char.
struct KeyCase {
    const char* name;
    uint32_t key;
    uint8_t mods;
    std::vector<MessageKind> kinds;
    int character;  // the Char message's byte, -1 for none
};

TEST(VirtualScript, KeysComeAsAKeyboardSendsThem) {
    // Ctrl with a letter gives its control code, so kA + 2 gives 3. Alt with a letter, and F10,
    // send only system key messages. Ctrl+Alt and arrows send no Char.
    const std::vector<KeyCase> cases = {
        {"letter",
         vk::kA + 13,
         0,
         {MessageKind::KeyDown, MessageKind::Char, MessageKind::KeyUp},
         'n'},
        {"shift letter",
         vk::kA,
         kModShift,
         {MessageKind::KeyDown, MessageKind::Char, MessageKind::KeyUp},
         'A'},
        {"ctrl letter",
         vk::kA + 2,
         kModCtrl,
         {MessageKind::KeyDown, MessageKind::Char, MessageKind::KeyUp},
         3},
        {"alt letter", vk::kA, kModAlt, {MessageKind::SysKeyDown, MessageKind::SysKeyUp}, -1},
        {"altgr letter",
         vk::kA + 16,
         kModCtrl | kModAlt,
         {MessageKind::KeyDown, MessageKind::KeyUp},
         -1},
        {"F10", vk::kF10, 0, {MessageKind::SysKeyDown, MessageKind::SysKeyUp}, -1},
        {"arrow", vk::kUp, kModCtrl, {MessageKind::KeyDown, MessageKind::KeyUp}, -1},
        {"ctrl enter",
         vk::kReturn,
         kModCtrl,
         {MessageKind::KeyDown, MessageKind::Char, MessageKind::KeyUp},
         13},
        {"escape",
         vk::kEscape,
         0,
         {MessageKind::KeyDown, MessageKind::Char, MessageKind::KeyUp},
         27},
        {"digit",
         vk::k0 + 7,
         0,
         {MessageKind::KeyDown, MessageKind::Char, MessageKind::KeyUp},
         '7'},
    };
    for (const KeyCase& c : cases) {
        // A fresh backend for each case keeps earlier messages and clock time out of it.
        VirtualBackend vb;
        vb.Script().Key(c.key, c.mods);
        vb.Host().WaitMessage();
        std::vector<Message> got = Drain(vb.Host());
        ASSERT_EQ(got.size(), c.kinds.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].kind, c.kinds[i]) << c.name << " message " << i;
            // Every message of one key press carries the same modifiers.
            EXPECT_EQ(got[i].mods, c.mods) << c.name;
            if (got[i].kind == MessageKind::Char) {
                EXPECT_EQ(static_cast<int>(got[i].wparam), c.character) << c.name;
            } else {
                // Messages other than Char carry the key code itself.
                EXPECT_EQ(got[i].wparam, c.key) << c.name;
            }
        }
    }
}

TEST(VirtualScript, TypeSendsEachCharacterInWindows1252) {
    VirtualBackend vb;
    // é is sent as the single byte 0xE9, and the newline as 13, the same byte Return gives.
    vb.Script().Type("Sé\n");
    vb.Host().WaitMessage();
    std::vector<uint32_t> chars;
    for (const Message& m : Drain(vb.Host())) {
        if (m.kind == MessageKind::Char) chars.push_back(m.wparam);
    }
    EXPECT_EQ(chars, (std::vector<uint32_t>{'S', 0xE9, 13}));
}

TEST(VirtualStall, AWaitWithNothingDueShowsTheReasonAndTheScreen) {
    VirtualBackend vb;
    vb.Window().Create("t", Size{648, 428}, SizeLimits{});
    DrawRow(vb.Window(), 0, "Primeira linha");
    DrawRow(vb.Window(), 2, "Escolha o tabuleiro:");
    // The text this step waits for is never drawn, so the wait inside Run has nothing due.
    vb.Script().WhenScreenShows("Fim de jogo").Key(vk::kReturn);
    // Moves the clock to the 70 ms that the report must name.
    vb.Host().Sleep(70);
    RunResult r = vb.Run([&] { vb.Host().WaitMessage(); }, false);
    EXPECT_TRUE(r.stalled);
    // A stalled run reports exit code -1.
    EXPECT_EQ(r.exitCode, -1);
    EXPECT_NE(r.why.find("waits for a message and nothing is due"), std::string::npos) << r.why;
    EXPECT_NE(r.why.find("at 70 ms"), std::string::npos) << r.why;
    EXPECT_NE(r.why.find("when the screen shows \"Fim de jogo\""), std::string::npos) << r.why;
    // The report lists each row with its number and a bar, empty rows included.
    EXPECT_NE(r.why.find(" 0 |Primeira linha\n 1 |\n 2 |Escolha o tabuleiro:\n"), std::string::npos)
        << r.why;
}

TEST(VirtualStall, TimeLimitAndBusyLoopsEndTheRun) {
    VirtualBackend sleeper;
    // The sleeper loop never ends on its own; Run stops it when the virtual clock reaches 60 000
    // ms.
    sleeper.SetTimeLimitMs(60000);
    RunResult r = sleeper.Run(
        [&] {
            while (true)
                sleeper.Host().Sleep(50);
        },
        false);
    EXPECT_TRUE(r.stalled);
    EXPECT_NE(r.why.find("time limit"), std::string::npos);
    EXPECT_EQ(sleeper.NowMs(), 60000u);

    VirtualBackend spinner;
    r = spinner.Run(
        [&] {
            Message m;
            // Peek does not move the clock, so with nothing scheduled this loop would spin for
            // ever; Run names peeking as the reason.
            while (!spinner.Host().Peek(m)) {
            }
        },
        false);
    EXPECT_TRUE(r.stalled);
    EXPECT_NE(r.why.find("peeks"), std::string::npos);
}

TEST(VirtualRun, ExitProcessRunsExitStepsLastFirstAndGivesTheCode) {
    VirtualBackend vb;
    std::vector<int> steps;
    vb.Host().AddExitStep([&] { steps.push_back(1); });
    vb.Host().AddExitStep([&] { steps.push_back(2); });
    RunResult r = vb.Run([&] { vb.Host().ExitProcess(255); });
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_FALSE(r.stalled);
    // Exit steps run in the reverse order of registration.
    EXPECT_EQ(steps, (std::vector<int>{2, 1}));
    // A run whose function returns without calling ExitProcess gives -1.
    EXPECT_EQ(vb.Run([] {}).exitCode, -1);
}

TEST(VirtualWindow, InvalidationPostsOnePaintAndHandsOutTheRegion) {
    VirtualBackend vb;
    VirtualWindow& w = vb.Window();
    w.Create("t", Size{648, 428}, SizeLimits{});
    w.InvalidateRect(Rect{8, 16, 24, 32});
    w.InvalidateRect(Rect{0, 40, 16, 48});
    std::vector<Message> paints = Drain(vb.Host());
    // Two invalidations give one Paint.
    ASSERT_EQ(paints.size(), 1u);
    EXPECT_EQ(paints[0].kind, MessageKind::Paint);
    Rect r;
    ASSERT_TRUE(w.TakeUpdateRect(r));
    // The rects merge into their bounding box: left min(8, 0) = 0, top min(16, 40) = 16, right
    // max(24, 16) = 24, bottom max(32, 48) = 48.
    EXPECT_EQ(r, (Rect{0, 16, 24, 48}));
    // The region was handed out, so nothing is pending any more.
    EXPECT_FALSE(w.TakeUpdateRect(r));
}

TEST(VirtualWindow, DrawnRunsLandInTheirCellsAndScrollMovesThem) {
    VirtualBackend vb;
    VirtualWindow& w = vb.Window();
    w.font = FontMetrics{8, 14, 2, 11, 1};  // cells of 8 x 16, text drawn 1 pixel right
    w.Create("t", Size{648, 428}, SizeLimits{});
    // x = 25 less the 1-pixel overhang is 24, which is column 3; y = 16 is row 1.
    w.DrawText(3 * 8 + 1, 16, "abc", 3, Rgb{255, 0, 0}, Rgb{0, 0, 255});
    EXPECT_EQ(w.RowUtf8(1), "   abc");
    EXPECT_EQ(w.At(4, 1).fg, (Rgb{255, 0, 0}));
    EXPECT_EQ(w.At(4, 1).bg, (Rgb{0, 0, 255}));
    // The picture from y = 16 down moves up one row, across the full 80-column width.
    w.ScrollUp(16, 640, 24 * 16);
    EXPECT_EQ(w.RowUtf8(0), "   abc");
    w.FillRect(Rect{0, 0, 640, 16}, Rgb{0, 255, 0});
    // The filled row holds only spaces, which RowUtf8 trims.
    EXPECT_EQ(w.RowUtf8(0), "");
    EXPECT_EQ(w.At(79, 0).bg, (Rgb{0, 255, 0}));
    // Runs reaching past the screen are clipped, never written beyond it.
    w.DrawText(78 * 8 + 1, 24 * 16, "xyz", 3, Rgb{}, Rgb{});
    EXPECT_EQ(w.RowText(24).substr(78), "xy");
    // y = 400 is row 25, past the last row, so nothing is drawn.
    w.DrawText(0, 25 * 16, "q", 1, Rgb{}, Rgb{});
    EXPECT_FALSE(w.Shows("q"));
}

TEST(VirtualTonePlayer, RecordsEachToneWithItsTimes) {
    VirtualBackend vb;
    VirtualTonePlayer& tones = vb.Tones();
    const uint8_t image[] = {1, 2, 3};
    tones.PlayLoop(image, 3);
    vb.Host().Sleep(200);
    tones.PlayLoop(image, 2);  // the new tone ends the one playing
    vb.Host().Sleep(50);
    tones.Stop();
    // A second Stop with nothing playing changes nothing, so the second tone keeps its stop time
    // of 250 ms.
    tones.Stop();
    ASSERT_EQ(tones.Tones().size(), 2u);
    EXPECT_EQ(tones.Tones()[0].DurationMs(), 200u);
    EXPECT_EQ(tones.Tones()[1].startMs, 200u);
    EXPECT_EQ(tones.Tones()[1].DurationMs(), 50u);
    EXPECT_EQ(tones.Tones()[1].image.size(), 2u);
    EXPECT_FALSE(tones.Playing());
}

}  // namespace
}  // namespace platform::virt
