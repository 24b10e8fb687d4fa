#include "common/temporary_files.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <mutex>

namespace nocturo {

namespace {

// A slot goes Free -> Filling (its owner writes the name) -> Armed. The handler takes an Armed
// slot as Cleaning while it removes the file and gives it back Armed; the owner frees only an
// Armed slot, so neither reads a name the other is writing.
enum : int { kFree, kFilling, kArmed, kCleaning };

constexpr std::size_t kNameCapacity = 32;

struct TSlot {
  std::atomic<int> State{kFree};
  int FolderFd = -1;
  char Name[kNameCapacity] = {};
};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs lock-free slots");

// Process-wide on purpose: a signal handler can reach nothing but static storage, and the
// runner's threads (--jobs) each register their rewrites here. Fixed slots, so that neither a
// registration nor the handler allocates.
TSlot Slots[kTemporaryFileSlots];

constexpr int kSignals[] = {SIGINT, SIGTERM};
// The dispositions found at installation, for the handler to chain to or fall back on.
struct sigaction EarlierActions[std::size(kSignals)];

void RemoveRegisteredFiles() {
  for (TSlot& Slot : Slots) {
    int Expected = kArmed;
    if (!Slot.State.compare_exchange_strong(Expected, kCleaning)) continue;
    ::unlinkat(Slot.FolderFd, Slot.Name, 0);
    Slot.State.store(kArmed);
  }
}

bool IsDefaultOrIgnored(const struct sigaction& Action) {
  return !(Action.sa_flags & SA_SIGINFO) &&
         (Action.sa_handler == SIG_DFL || Action.sa_handler == SIG_IGN);
}

extern "C" void OnEndingSignal(int Signal, siginfo_t* Info, void* Context) {
  const int SavedErrno = errno;
  RemoveRegisteredFiles();
  const struct sigaction& Earlier = EarlierActions[Signal == SIGINT ? 0 : 1];
  if (Earlier.sa_flags & SA_SIGINFO) {
    Earlier.sa_sigaction(Signal, Info, Context);
  } else if (!IsDefaultOrIgnored(Earlier)) {
    Earlier.sa_handler(Signal);
  } else {
    // The default action again, and the signal once more: it stays pending while this handler
    // runs and ends the program as soon as the handler returns.
    struct sigaction Default {};
    Default.sa_handler = SIG_DFL;
    sigemptyset(&Default.sa_mask);
    ::sigaction(Signal, &Default, nullptr);
    ::raise(Signal);
  }
  errno = SavedErrno;
}

void InstallFor(int Signal, struct sigaction& Earlier) {
  if (::sigaction(Signal, nullptr, &Earlier) != 0) return;
  if (!(Earlier.sa_flags & SA_SIGINFO) && Earlier.sa_handler == SIG_IGN) return;
  if ((Earlier.sa_flags & SA_SIGINFO) && Earlier.sa_sigaction == OnEndingSignal) return;
  struct sigaction Ours {};
  Ours.sa_sigaction = OnEndingSignal;
  Ours.sa_flags = SA_SIGINFO | SA_RESTART;
  // One ending signal at a time: a SIGTERM during the SIGINT clean-up waits for its end.
  sigemptyset(&Ours.sa_mask);
  for (const int Other : kSignals) sigaddset(&Ours.sa_mask, Other);
  ::sigaction(Signal, &Ours, nullptr);
}

}  // namespace

void InstallTemporaryFileCleanup() {
  static std::once_flag Once;
  std::call_once(Once, [] {
    for (std::size_t I = 0; I < std::size(kSignals); ++I)
      InstallFor(kSignals[I], EarlierActions[I]);
  });
}

TTemporaryFileRegistration::TTemporaryFileRegistration(int FolderFd, std::string_view Name) {
  if (Name.size() >= kNameCapacity) return;
  for (std::size_t I = 0; I < kTemporaryFileSlots; ++I) {
    int Expected = kFree;
    if (!Slots[I].State.compare_exchange_strong(Expected, kFilling)) continue;
    Slots[I].FolderFd = FolderFd;
    std::memcpy(Slots[I].Name, Name.data(), Name.size());
    Slots[I].Name[Name.size()] = '\0';
    Slots[I].State.store(kArmed);
    Slot = static_cast<int>(I);
    return;
  }
}

TTemporaryFileRegistration::~TTemporaryFileRegistration() {
  if (Slot < 0) return;
  std::atomic<int>& State = Slots[Slot].State;
  // A handler in another thread may hold the slot for the length of one unlink.
  for (int Expected = kArmed; !State.compare_exchange_weak(Expected, kFree); Expected = kArmed)
    ::sched_yield();
}

}  // namespace nocturo
