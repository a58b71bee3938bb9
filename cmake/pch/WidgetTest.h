// GoogleTest over the widget headers, for the widget and whole-program tests.
#pragma once
#include "QtWidgets.h"
#include <gmock/gmock.h>
#include <gtest/gtest.h>
