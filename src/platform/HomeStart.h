// The start of a program with a window: the one-program lock, then the routes' folder made ready.
#pragma once
#include <functional>
#include <memory>

#include "platform/Home.h"

namespace home {
// Takes the lock of f's settings folder. When another program holds it, asks that one to come to the
// front, says 「Tarvel はすでに起動しています」 (on stderr and in a box that closes by itself after a
// few seconds) and returns null: the caller ends. raise is what this program does when a later one asks.
std::unique_ptr<Instance> lockOrLeave(const Folders& f, std::function<void()> raise);
// Copies the samples into the data folder (home::seedSamples) and makes it the current folder, so an
// empty folder setting (the current folder) finds the routes there. A failure is said in a box and
// the program goes on in the current folder.
void enterDataFolder(const Folders& f);
}  // namespace home
