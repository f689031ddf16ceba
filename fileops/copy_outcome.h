// How a branch of the copy command ended, for the command's common end.
#pragma once

enum class copy_outcome {
    nothing,     // nothing to copy, Esc or "no" at the prompt, same directory
    user_break,  // Esc at the tree copy's prompt
    done,
};
