#pragma once

#include <mutex>

// The library's s-expressions (hidden text, annotations, outline) are collected by one garbage
// collector for the whole process, unguarded: every thread that asks the library for them or
// reads them holds this lock meanwhile. Reading them is quick next to decoding a page.
std::mutex& expressionLock();
