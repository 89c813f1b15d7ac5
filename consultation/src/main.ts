import './style.css';
import { createPage } from './page';

void createPage().boot();
