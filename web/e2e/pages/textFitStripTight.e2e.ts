// Every word whole, in every language, on the narrow strip page over a small café, where the drawer is tight
// (e2e/support/textFit.ts): with normal text and with Larger text.
import { describeTextFit } from '../support/textFit';

describeTextFit(['strip page 408 × 682 over a small café', 'strip page 408 × 682 over a small café with Larger text']);
