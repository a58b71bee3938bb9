// GoogleTest and GoogleMock, for the test programs.
#pragma once
#include "Std.h"
#include <gmock/gmock.h>
#include <gtest/gtest.h>
