// Precompiled header of the test programs.
#pragma once
#include "qv_pch.h"
#include <gmock/gmock.h>
#include <gtest/gtest.h>
