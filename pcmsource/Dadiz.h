#pragma once
// Dadiz: an exported class without data that the module has always carried; only its copy
// assignment is exported. Nothing uses it.
#define ZV_MODULE_EXPORT __attribute__((visibility("default")))

class ZV_MODULE_EXPORT Dadiz {
public:
    Dadiz& operator=(const Dadiz& other);
};
