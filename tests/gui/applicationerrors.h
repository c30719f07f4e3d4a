#pragma once
// The window tests run under one application object, made in main.cpp with
// an error box that hands what escapes an event to the listener a test sets
// here. With none set the test fails: a real dialog would wait for a click
// that never comes.

#include <QString>
#include <functional>

std::function<void(const QString& message)>& applicationErrors();
