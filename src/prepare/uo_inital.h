#pragma once
// Placeholder: the paper preparation service is being built.
class uo_inital {
public:
    int init();
};
