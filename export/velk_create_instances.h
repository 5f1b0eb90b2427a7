/* The exported create entry of libvelkarion.so: loads the data set
   BASE.net into the library's own instance table. */
#ifndef VELK_CREATE_INSTANCES_H
#define VELK_CREATE_INSTANCES_H

#ifdef __cplusplus
extern "C" {
#endif

/* Returns 0 when BASE.net was read whole, non-zero otherwise. */
int velk_create_instances(const char* base);

#ifdef __cplusplus
}
#endif

#endif
