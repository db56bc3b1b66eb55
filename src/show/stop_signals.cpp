// stop_signals.cpp -- INT, TERM, HUP and QUIT end the show the way Esc does, at the top of the next pass.
#include <csignal>

#include "show.h"

volatile sig_atomic_t stop_signal;

void reset_stop_signal()
{
  stop_signal = 0;
}

static const int stop_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

static void stop_signal_set(sigset_t *set)
{
  sigemptyset(set);
  for (int number : stop_signals)
    sigaddset(set, number);
}

// Async-signal-safe: one store, read by the main loop.
static void note_stop_signal(int number)
{
  stop_signal = number;
}

void block_stop_signals()
{
  sigset_t set;
  stop_signal_set(&set);
  pthread_sigmask(SIG_BLOCK, &set, NULL);
}

void catch_stop_signals()
{
  struct sigaction action = {};
  action.sa_handler = note_stop_signal;
  sigemptyset(&action.sa_mask);
  // Library calls in progress carry on; only the frame cap's sleep is cut short.
  action.sa_flags = SA_RESTART;
  for (int number : stop_signals)
    sigaction(number, &action, NULL);
}

void unblock_stop_signals()
{
  sigset_t set;
  stop_signal_set(&set);
  pthread_sigmask(SIG_UNBLOCK, &set, NULL);
}
