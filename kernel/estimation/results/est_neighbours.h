// What the estimation infrastructure needs from subsystems this build
// lacks, answering as they do when their objects are absent.
#pragma once

// Tells Kavu's views of the dataset that a variable position is gone; with
// no Kavu views open there is nothing to tell.
void kv_views_drop_var(int position);
