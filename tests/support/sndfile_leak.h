// libsndfile loses a few kilobytes, out of our reach, when an Ogg file breaks off in its headers.
// One source file of a program that feeds it such files includes this.
#pragma once

extern "C" const char* __lsan_default_suppressions() { return "leak:libvorbis.so"; }
