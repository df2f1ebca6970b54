// tests/support/program_stop.h — expecting a program stop with its message.
#pragma once
#include <gtest/gtest.h>

#include "platform/error.h"

// Runs the statement and expects it to stop the program (platform::ProgramStop) with exactly this message.
#define EXPECT_PROGRAM_STOP(statement, expected_message)                        \
  do {                                                                          \
    try {                                                                       \
      (void)(statement);                                                        \
      ADD_FAILURE() << "the program did not stop: " #statement;                 \
    } catch (const platform::ProgramStop& stop) {                               \
      EXPECT_EQ(stop.message, expected_message) << #statement;                  \
    }                                                                           \
  } while (false)
