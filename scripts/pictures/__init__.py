"""The pictures scripts/make-pictures writes: the program's artwork
(artwork.py) and the sample pictures of the tests (samples.py), drawn with
the helpers of drawing.py and stored by the encoders of encoders.py."""
